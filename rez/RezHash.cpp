/*
 * Chains embedded nodes in buckets and finds them again by name or number. Insert stores the
 * bucket index in the node, and Remove and GetNext rely on that index instead of hashing again.
 * The lookups compute the bucket themselves, so they find a node only where its Hash agrees with
 * them.
 */
#include "rez/RezHash.h"

#include <cstring>
#include <new>
#include <strings.h>

bool CRezHash::Create(std::uint32_t nBuckets)
{
    Destroy();
    if (nBuckets == 0)
        return false;
    m_pBuckets.reset(new (std::nothrow) CLinkList[nBuckets]);
    if (!m_pBuckets)
        return false;
    m_nBuckets = nBuckets;
    return true;
}

void CRezHash::Destroy()
{
    m_pBuckets.reset();
    m_nBuckets = 0;
}

void CRezHash::Insert(CRezHashNode* pNode)
{
    pNode->m_pTable = this;
    pNode->m_nBucket = pNode->Hash(m_nBuckets) % m_nBuckets;
    m_pBuckets[pNode->m_nBucket].AddHead(pNode);
}

void CRezHash::Remove(CRezHashNode* pNode)
{
    m_pBuckets[pNode->m_nBucket].Remove(pNode);
}

void* CRezHash::FindByName(const char* pszName, bool bIgnoreCase) const
{
    if (!pszName || !m_pBuckets)
        return nullptr;
    // The bucket follows from the name's length, which case does not change: with 19 buckets a
    // 23-character name is sought in bucket 4. Nodes searched by name must therefore hash by
    // length too.
    std::uint32_t nBucket = static_cast<std::uint32_t>(std::strlen(pszName) % m_nBuckets);
    for (CLinkNode* p = m_pBuckets[nBucket].GetFirst(); p; p = p->m_pNext) {
        auto* pNode = static_cast<CRezHashNode*>(p);
        const char* pszKey = pNode->GetKeyName();
        if (pszKey && (bIgnoreCase ? strcasecmp(pszKey, pszName) : std::strcmp(pszKey, pszName)) == 0)
            return pNode->m_pItem;
    }
    return nullptr;
}

void* CRezHash::FindByNumber(std::uint32_t nNumber) const
{
    if (!m_pBuckets)
        return nullptr;
    for (CLinkNode* p = m_pBuckets[nNumber % m_nBuckets].GetFirst(); p; p = p->m_pNext) {
        auto* pNode = static_cast<CRezHashNode*>(p);
        if (pNode->GetKeyNumber() == nNumber)
            return pNode->m_pItem;
    }
    return nullptr;
}

CRezHashNode* CRezHash::FirstFromBucket(std::uint32_t nBucket) const
{
    for (; nBucket < m_nBuckets; ++nBucket) {
        if (CLinkNode* p = m_pBuckets[nBucket].GetFirst())
            return static_cast<CRezHashNode*>(p);
    }
    return nullptr;
}

CRezHashNode* CRezHash::GetFirst() const
{
    return m_pBuckets ? FirstFromBucket(0) : nullptr;
}

CRezHashNode* CRezHash::GetNext(const CRezHashNode* pNode) const
{
    if (!pNode || !m_pBuckets)
        return nullptr;
    if (pNode->m_pNext)
        return static_cast<CRezHashNode*>(pNode->m_pNext);
    // This bucket is used up, so the walk goes on at the next filled one; after the last bucket
    // the result is null.
    return FirstFromBucket(pNode->m_nBucket + 1);
}
