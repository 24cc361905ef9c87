#pragma once

#include "Audio/FFT/CTRVEKFrameworkAllocated.h"

#include <cstdint>

namespace zul {

class CTRVEKContext;

// A buffer of 2P doubles of a convolution segment: FFT input, partition
// spectrum, accumulator or output block. Spectra are never cleared; binsWritten
// says how many bins an accumulator has received since it was last emptied.
struct CTRVEKConvolverNode : CTRVEKFrameworkAllocated {
    CTRVEKConvolverNode* next = nullptr;
    int32_t binsWritten = 0;
    CTRVEKContext* context = nullptr;
    int32_t handle = -1;
};

// A singly linked list of nodes with head, tail and count.
struct CTRVEKConvolverNodeList {
    CTRVEKConvolverNode* head = nullptr;
    CTRVEKConvolverNode* tail = nullptr;
    int32_t count = 0;

    void append(CTRVEKConvolverNode* node)
    {
        node->next = nullptr;
        if (tail)
            tail->next = node;
        else
            head = node;
        tail = node;
        ++count;
    }
    CTRVEKConvolverNode* takeHead()
    {
        CTRVEKConvolverNode* node = head;
        if (node) {
            head = node->next;
            if (!head)
                tail = nullptr;
            node->next = nullptr;
            --count;
        }
        return node;
    }
};

} // namespace zul
