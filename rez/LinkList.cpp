/*
 * Splices nodes into and out of a doubly-linked chain by relinking neighbours, so no call walks
 * the list; where a neighbour is missing, the matching end pointer is updated in its place.
 */
#include "rez/LinkList.h"

void CLinkList::AddHead(CLinkNode* pNode)
{
    pNode->m_pNext = m_pFirst;
    pNode->m_pPrev = nullptr;
    if (m_pFirst)
        m_pFirst->m_pPrev = pNode;
    else
        m_pLast = pNode;
    m_pFirst = pNode;
}

void CLinkList::AddTail(CLinkNode* pNode)
{
    pNode->m_pNext = nullptr;
    pNode->m_pPrev = m_pLast;
    if (m_pLast)
        m_pLast->m_pNext = pNode;
    else
        m_pFirst = pNode;
    m_pLast = pNode;
}

void CLinkList::Remove(CLinkNode* pNode)
{
    if (pNode->m_pPrev)
        pNode->m_pPrev->m_pNext = pNode->m_pNext;
    else
        m_pFirst = pNode->m_pNext;
    if (pNode->m_pNext)
        pNode->m_pNext->m_pPrev = pNode->m_pPrev;
    else
        m_pLast = pNode->m_pPrev;
}
