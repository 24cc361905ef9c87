/*
 * Keeps the nodes of a map in a red-black tree, dealing only with links and colours and not with
 * keys. The embedded m_header stands for every missing child and for the root of an empty tree, so
 * colours can be read without null checks; the root's parent is null instead. linkNode() and
 * unlinkNode() change the tree and then restore its two rules: no red node has a red child, and
 * each path downwards passes the same number of black nodes. Nodes are neither allocated nor freed
 * here.
 */
#include "Core/CMap.h"

namespace zul {

CMapTree::CMapTree() : m_root(&m_header), m_count(0)
{
    m_header.left = &m_header;
    m_header.right = &m_header;
    m_header.parent = nullptr;
    // Black, because missing children count as black in both rebalancing loops.
    m_header.colour = kMapBlack;
}

CMapNodeBase* CMapTree::first() const
{
    if (m_root == &m_header)
        return nullptr;
    CMapNodeBase* x = m_root;
    while (x->left != &m_header)
        x = x->left;
    return x;
}

CMapNodeBase* CMapTree::successor(const CMapNodeBase* node, const CMapNodeBase* header)
{
    // The next node is the leftmost one of the right subtree. Without such a subtree it is the
    // first ancestor reached from a left child. In a tree of 1, 2, 3 with root 2, node 1 leads to
    // 2, and node 3 climbs past the root to null, the end.
    if (node->right != header) {
        CMapNodeBase* x = node->right;
        while (x->left != header)
            x = x->left;
        return x;
    }
    const CMapNodeBase* child = node;
    CMapNodeBase* parent = node->parent;
    while (parent && child == parent->right) {
        child = parent;
        parent = parent->parent;
    }
    return parent;
}

void CMapTree::resetEmpty()
{
    m_root = &m_header;
    m_count = 0;
}

void CMapTree::adoptCopy(CMapNodeBase* root, int32_t count)
{
    // The copied nodes must already use this tree's own header for missing children, since the
    // walks here compare with its address.
    m_root = root;
    m_count = count;
}

void CMapTree::replaceChild(CMapNodeBase* parent, CMapNodeBase* oldChild, CMapNodeBase* newChild)
{
    if (!parent)
        m_root = newChild;
    else if (parent->left == oldChild)
        parent->left = newChild;
    else
        parent->right = newChild;
}

// Rotations touch the parent links of real nodes only, never the header's.
void CMapTree::rotateLeft(CMapNodeBase* x)
{
    CMapNodeBase* y = x->right;
    x->right = y->left;
    // While erasing, the header may stand in for the removed node and its parent link is then in
    // use, so a rotation must not overwrite it.
    if (y->left != &m_header)
        y->left->parent = x;
    y->parent = x->parent;
    replaceChild(x->parent, x, y);
    y->left = x;
    x->parent = y;
}

void CMapTree::rotateRight(CMapNodeBase* x)
{
    CMapNodeBase* y = x->left;
    x->left = y->right;
    if (y->right != &m_header)
        y->right->parent = x;
    y->parent = x->parent;
    replaceChild(x->parent, x, y);
    y->right = x;
    x->parent = y;
}

void CMapTree::linkNode(CMapNodeBase* node, CMapNodeBase* parent, bool asLeft)
{
    // A new node is red, which leaves the black counts unchanged; only a red parent then needs
    // repair.
    node->left = &m_header;
    node->right = &m_header;
    node->parent = parent;
    node->colour = kMapRed;
    if (!parent)
        m_root = node;
    else if (asLeft)
        parent->left = node;
    else
        parent->right = node;
    rebalanceAfterInsert(node);
    ++m_count;
}

void CMapTree::rebalanceAfterInsert(CMapNodeBase* x)
{
    while (x != m_root && x->parent->colour == kMapRed) {
        CMapNodeBase* parent = x->parent;
        // Exists, because a red parent cannot be the root, which is black.
        CMapNodeBase* grandparent = parent->parent;
        bool parentIsLeft = parent == grandparent->left;
        CMapNodeBase* uncle = parentIsLeft ? grandparent->right : grandparent->left;
        // Red parent and uncle both turn black and the grandparent red. The black counts stay
        // equal, but the grandparent may now clash with its own parent, so the loop goes on from
        // there.
        if (uncle->colour == kMapRed) {
            parent->colour = kMapBlack;
            uncle->colour = kMapBlack;
            grandparent->colour = kMapRed;
            x = grandparent;
            continue;
        }
        if (parentIsLeft) {
            // An inner child is first rotated to the outside, so that the single rotation below
            // can lift the middle node.
            if (x == parent->right) {
                x = parent;
                rotateLeft(x);
            }
            x->parent->colour = kMapBlack;
            grandparent->colour = kMapRed;
            rotateRight(grandparent);
        } else {
            if (x == parent->left) {
                x = parent;
                rotateRight(x);
            }
            x->parent->colour = kMapBlack;
            grandparent->colour = kMapRed;
            rotateLeft(grandparent);
        }
    }
    m_root->colour = kMapBlack;
}

void CMapTree::unlinkNode(CMapNodeBase* z)
{
    // y is the node taken out of its place: z itself if it lacks a child, otherwise z's successor,
    // which has no left child. Erasing 2 from a root 2 with children 1 and 3 makes y node 3.
    CMapNodeBase* y = z;
    if (z->left != &m_header && z->right != &m_header) {
        y = z->right;
        while (y->left != &m_header)
            y = y->left;
    }
    CMapNodeBase* x = y->left != &m_header ? y->left : y->right;
    // x takes y's place; its parent link is set even when x is the header.
    x->parent = y->parent;
    replaceChild(y->parent, y, x);
    // Taking out a black node leaves its side one black short. This runs while z is still linked,
    // so y copies z's links and colour only after the rotations.
    if (y->colour == kMapBlack)
        rebalanceAfterErase(x);
    if (y != z) {
        // y takes z's place, so that no other node moves its contents.
        y->left = z->left;
        y->right = z->right;
        y->parent = z->parent;
        y->colour = z->colour;
        replaceChild(z->parent, z, y);
        if (y->left != &m_header)
            y->left->parent = y;
        if (y->right != &m_header)
            y->right->parent = y;
    }
    // The header may have served as x above; its parent goes back to null.
    m_header.parent = nullptr;
    --m_count;
}

void CMapTree::rebalanceAfterErase(CMapNodeBase* x)
{
    // The paths through x are one black node short. The sibling w is therefore a real node, as its
    // side must hold at least one black node.
    while (x != m_root && x->colour == kMapBlack) {
        CMapNodeBase* parent = x->parent;
        bool xIsLeft = x == parent->left;
        CMapNodeBase* w = xIsLeft ? parent->right : parent->left;
        // A red sibling is rotated above the parent, which gives x a black sibling for the cases
        // below.
        if (w->colour == kMapRed) {
            w->colour = kMapBlack;
            parent->colour = kMapRed;
            xIsLeft ? rotateLeft(parent) : rotateRight(parent);
            w = xIsLeft ? parent->right : parent->left;
        }
        CMapNodeBase* nearChild = xIsLeft ? w->left : w->right;
        CMapNodeBase* farChild = xIsLeft ? w->right : w->left;
        // Painting w red makes both sides equally short, so the shortage moves up to the parent. A
        // red parent ends the loop and is painted black after it.
        if (nearChild->colour == kMapBlack && farChild->colour == kMapBlack) {
            w->colour = kMapRed;
            x = parent;
            continue;
        }
        // Only the near child is red: rotating w brings a red node to the far side, as the last
        // step needs.
        if (farChild->colour == kMapBlack) {
            nearChild->colour = kMapBlack;
            w->colour = kMapRed;
            xIsLeft ? rotateRight(w) : rotateLeft(w);
            w = xIsLeft ? parent->right : parent->left;
            farChild = xIsLeft ? w->right : w->left;
        }
        w->colour = parent->colour;
        parent->colour = kMapBlack;
        farChild->colour = kMapBlack;
        xIsLeft ? rotateLeft(parent) : rotateRight(parent);
        // The last rotation has supplied the missing black node, so this ends the loop.
        x = m_root;
    }
    x->colour = kMapBlack;
}

} // namespace zul
