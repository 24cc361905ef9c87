#pragma once

#include "Core/Allocator.h"

#include <cstdint>
#include <functional>
#include <new>
#include <type_traits>
#include <utility>

namespace zul {

constexpr int32_t kMapBlack = 0;
constexpr int32_t kMapRed = 1;

// Links and colour of a map node; the map's header is one of these too.
struct CMapNodeBase {
    CMapNodeBase* left;
    CMapNodeBase* right;
    CMapNodeBase* parent; // null for the root
    int32_t colour;       // kMapRed or kMapBlack
};

template <class K, class V> struct CMapNode : CMapNodeBase {
    explicit CMapNode(const K& k) : key(k), value() {}
    CMapNode(const K& k, const V& v) : key(k), value(v) {}
    K key;
    V value;
};

// The untyped red-black tree. The header is also the nil sentinel: every
// missing child link points to it, its own left and right point to itself,
// and the root points to it while the map is empty. During an erase its
// parent word serves as scratch for the fix-up.
class CMapTree {
public:
    CMapTree();
    CMapTree(const CMapTree&) = delete;
    CMapTree& operator=(const CMapTree&) = delete;

    int count() const { return m_count; }
    bool isEmpty() const { return m_count == 0; }
    const CMapNodeBase* header() const { return &m_header; }
    CMapNodeBase* root() const { return m_root; }

    // Leftmost node, or null when empty.
    CMapNodeBase* first() const;
    // In-order successor of node, or null after the last.
    static CMapNodeBase* successor(const CMapNodeBase* node, const CMapNodeBase* header);

protected:
    // Links a red node below parent (null: as the root) and rebalances.
    void linkNode(CMapNodeBase* node, CMapNodeBase* parent, bool asLeft);
    // Takes node out of the tree and rebalances; the node is not freed.
    void unlinkNode(CMapNodeBase* node);
    // Forgets every node without visiting it (the caller freed them).
    void resetEmpty();
    // Installs a tree copied under this header.
    void adoptCopy(CMapNodeBase* root, int32_t count);
    CMapNodeBase* nil() { return &m_header; }

private:
    void rebalanceAfterInsert(CMapNodeBase* x);
    void rebalanceAfterErase(CMapNodeBase* x);
    void rotateLeft(CMapNodeBase* x);
    void rotateRight(CMapNodeBase* x);
    void replaceChild(CMapNodeBase* parent, CMapNodeBase* oldChild, CMapNodeBase* newChild);

    CMapNodeBase m_header;
    CMapNodeBase* m_root;
    int32_t m_count;
};

// Three-way key order: a key class's own compare (CString::compare) when it
// has one, else operator< (signed ints, exact doubles, pointers).
template <class K, class = void> struct CMapOrder {
    static int compare(const K& a, const K& b)
    {
        std::less<K> less;
        return less(a, b) ? -1 : (less(b, a) ? 1 : 0);
    }
};

template <class K>
struct CMapOrder<K, std::void_t<decltype(std::declval<const K&>().compare(std::declval<const K&>()))>> {
    static int compare(const K& a, const K& b) { return a.compare(b); }
};

// Walks nodes in ascending key order; the end is null. Dereferences to the
// node, whose key and value are its members.
template <class K, class V> class CMapIterator {
public:
    using Node = CMapNode<K, V>;

    CMapIterator() = default;
    CMapIterator(Node* node, const CMapNodeBase* header) : m_node(node), m_header(header) {}

    Node* node() const { return m_node; }
    bool isEnd() const { return m_node == nullptr; }
    explicit operator bool() const { return m_node != nullptr; }
    const K& key() const { return m_node->key; }
    V& value() const { return m_node->value; }

    CMapIterator& next()
    {
        m_node = static_cast<Node*>(CMapTree::successor(m_node, m_header));
        return *this;
    }
    CMapIterator& operator++() { return next(); }
    Node& operator*() const { return *m_node; }
    Node* operator->() const { return m_node; }
    bool operator==(const CMapIterator& other) const { return m_node == other.m_node; }
    bool operator!=(const CMapIterator& other) const { return m_node != other.m_node; }

private:
    Node* m_node = nullptr;
    const CMapNodeBase* m_header = nullptr;
};

// Ordered map with unique keys. Each node is one framework allocator block
// that owns its key and value: they are destroyed with the node (an owning
// smart pointer as value deletes its object with the node). No locks.
template <class K, class V, class Order = CMapOrder<K>> class CMap : public CMapTree {
public:
    using Node = CMapNode<K, V>;
    using Iterator = CMapIterator<K, V>;

    CMap() = default;
    CMap(const CMap& other) : CMapTree() { copyFrom(other); }
    ~CMap() { clear(); }

    CMap& operator=(const CMap& other)
    {
        if (this != &other) {
            clear();
            copyFrom(other);
        }
        return *this;
    }

    // The node of key, or null.
    Node* find(const K& key) const
    {
        const CMapNodeBase* x = root();
        while (x != header()) {
            const Node* n = static_cast<const Node*>(x);
            int order = Order::compare(key, n->key);
            if (order == 0)
                return const_cast<Node*>(n);
            x = order < 0 ? n->left : n->right;
        }
        return nullptr;
    }

    bool contains(const K& key) const { return find(key) != nullptr; }

    // The node with the greatest key not above key, or null.
    Node* findAtMost(const K& key) const
    {
        const Node* best = nullptr;
        const CMapNodeBase* x = root();
        while (x != header()) {
            const Node* n = static_cast<const Node*>(x);
            if (Order::compare(key, n->key) < 0) {
                x = n->left;
            } else {
                best = n;
                x = n->right;
            }
        }
        return const_cast<Node*>(best);
    }

    // The node of key; a missing key is inserted with a default value (empty
    // string, null pointer, zero). *inserted tells which happened. Null only
    // when the heap had no block for the new node.
    Node* findOrInsert(const K& key, bool* inserted = nullptr)
    {
        CMapNodeBase* parent = nullptr;
        bool asLeft = false;
        for (CMapNodeBase* x = root(); x != nil();) {
            Node* n = static_cast<Node*>(x);
            int order = Order::compare(key, n->key);
            if (order == 0) {
                if (inserted)
                    *inserted = false;
                return n;
            }
            parent = x;
            asLeft = order < 0;
            x = asLeft ? n->left : n->right;
        }
        void* block = allocBlock(sizeof(Node));
        if (inserted)
            *inserted = block != nullptr;
        if (!block)
            return nullptr;
        Node* node = new (block) Node(key);
        linkNode(node, parent, asLeft);
        return node;
    }

    // Stores value under key (inserting or overwriting); null as in findOrInsert.
    Node* set(const K& key, const V& value)
    {
        Node* node = findOrInsert(key);
        if (node)
            node->value = value;
        return node;
    }

    void erase(Node* node)
    {
        unlinkNode(node);
        destroyNode(node);
    }

    bool erase(const K& key)
    {
        Node* node = find(key);
        if (node)
            erase(node);
        return node != nullptr;
    }

    void clear()
    {
        eraseSubtree(root());
        resetEmpty();
    }

    Iterator begin() const { return Iterator(static_cast<Node*>(first()), header()); }
    Iterator end() const { return Iterator(); }

private:
    static void destroyNode(Node* node)
    {
        node->~Node();
        freeBlock(node);
    }

    void eraseSubtree(CMapNodeBase* x)
    {
        while (x != nil()) {
            eraseSubtree(x->right);
            CMapNodeBase* left = x->left;
            destroyNode(static_cast<Node*>(x));
            x = left;
        }
    }

    // Pre-order copy keeping every colour; on a heap failure the copy is
    // undone and this map stays empty.
    void copyFrom(const CMap& other)
    {
        bool ok = true;
        CMapNodeBase* copied = copySubtree(other.root(), other.header(), nullptr, ok);
        if (!ok) {
            eraseSubtree(copied);
            return;
        }
        adoptCopy(copied, other.count());
    }

    CMapNodeBase* copySubtree(const CMapNodeBase* source, const CMapNodeBase* sourceNil, CMapNodeBase* parent, bool& ok)
    {
        if (source == sourceNil || !ok)
            return nil();
        const Node* from = static_cast<const Node*>(source);
        void* block = allocBlock(sizeof(Node));
        if (!block) {
            ok = false;
            return nil();
        }
        Node* node = new (block) Node(from->key, from->value);
        node->colour = from->colour;
        node->parent = parent;
        node->left = nil();
        node->right = nil();
        node->left = copySubtree(from->left, sourceNil, node, ok);
        node->right = copySubtree(from->right, sourceNil, node, ok);
        return node;
    }
};

// An int-to-int map.
using CIntMap = CMap<int32_t, int32_t>;

} // namespace zul
