#pragma once

#include "Audio/Viz/CAudioVizData.h"
#include "Audio/Viz/CAudioVizNamedItem.h"
#include "Audio/Viz/CAudioVizSink.h"
#include "Core/CArray.h"
#include "Core/CString.h"

#include <memory>
#include <vector>

namespace zul::test {

// Stands in for the instance's visualisation collector: named items by name
// with stable addresses, posted items kept in posting order until the test
// takes them. Room for the posts is made up front so that posting itself
// asks nothing of the heap.
class CTestVizSink : public CAudioVizSink {
public:
    struct Post {
        CAudioVizNamedItem* item;
        CAudioVizData* data;
    };

    explicit CTestVizSink(int room = 4096)
    {
        m_posts.resize(room);
        m_posts.clear();
    }
    ~CTestVizSink() { discard(); }

    CAudioVizNamedItem* getItem(const CString& name) override
    {
        for (auto& entry : m_items)
            if (*entry.name == name)
                return entry.item.get();
        Entry entry{std::make_unique<CString>(name), std::make_unique<CAudioVizNamedItem>()};
        entry.item->collector = this;
        entry.item->name = entry.name.get();
        m_items.push_back(std::move(entry));
        return m_items.back().item.get();
    }

    void postData(CAudioVizNamedItem* item, CAudioVizData* data) override
    {
        data->exportSlot = -1;
        if (!m_posts.add(Post{item, data}))
            delete data;
    }

    int count() const { return m_posts.count(); }
    const Post& at(int i) const { return m_posts[i]; }
    template <class T> T& dataAt(int i) const { return *static_cast<T*>(m_posts[i].data); }
    const CString& nameAt(int i) const { return *m_posts[i].item->name; }
    int countFor(const char* name) const
    {
        int n = 0;
        for (const Post& p : m_posts)
            if (*p.item->name == name)
                ++n;
        return n;
    }
    int itemCount() const { return static_cast<int>(m_items.size()); }

    // Deletes every posted item, as the collector does once it has sent them.
    void discard()
    {
        for (Post& p : m_posts)
            delete p.data;
        m_posts.clear();
    }

private:
    struct Entry {
        std::unique_ptr<CString> name;
        std::unique_ptr<CAudioVizNamedItem> item;
    };
    std::vector<Entry> m_items;
    CArray<Post> m_posts;
};

} // namespace zul::test
