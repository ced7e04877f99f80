#pragma once
// Intrusive doubly-linked list: the nodes live inside the listed objects (which derive from
// CLinkNode), so adding and removing never allocates. The list owns nothing and keeps no count.

struct CLinkNode {
    CLinkNode* m_pNext = nullptr;
    CLinkNode* m_pPrev = nullptr;
};

class CLinkList {
public:
    CLinkNode* m_pFirst = nullptr;
    CLinkNode* m_pLast = nullptr;

    bool IsEmpty() const { return m_pFirst == nullptr; }
    CLinkNode* GetFirst() const { return m_pFirst; }
    CLinkNode* GetLast() const { return m_pLast; }

    void AddHead(CLinkNode* pNode);
    void AddTail(CLinkNode* pNode);
    // The node must be in this list; its own links are left as they were.
    void Remove(CLinkNode* pNode);
};
