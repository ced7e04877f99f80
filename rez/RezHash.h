#pragma once
// Bucket table of intrusive hash nodes. Each hashed item embeds a node that knows its bucket
// (the hash) and its key; the table owns its buckets, never the items. Iteration runs bucket 0
// upward and, inside a bucket, from the most recently inserted node: the archive's lookups and
// the order callers see depend on exactly this.
#include "rez/LinkList.h"

#include <cstdint>
#include <memory>

class CRezHash;

class CRezHashNode : public CLinkNode {
public:
    virtual std::uint32_t Hash(std::uint32_t nBuckets) const = 0;
    // The key compared by CRezHash::FindByName (null: none) and CRezHash::FindByNumber.
    virtual const char* GetKeyName() const { return nullptr; }
    virtual std::uint32_t GetKeyNumber() const { return 0; }

    CRezHash* m_pTable = nullptr;
    std::uint32_t m_nBucket = 0;
    void* m_pItem = nullptr;

protected:
    CRezHashNode() = default;
    ~CRezHashNode() = default;
};

class CRezHash {
public:
    // False (and no buckets) when memory runs out; a table without buckets must not be used.
    bool Create(std::uint32_t nBuckets);
    void Destroy();
    bool IsValid() const { return m_pBuckets != nullptr; }
    std::uint32_t GetBucketCount() const { return m_nBuckets; }

    void Insert(CRezHashNode* pNode);
    void Remove(CRezHashNode* pNode);

    void* FindByName(const char* pszName, bool bIgnoreCase) const;
    void* FindByNumber(std::uint32_t nNumber) const;

    CRezHashNode* GetFirst() const;
    CRezHashNode* GetNext(const CRezHashNode* pNode) const;

private:
    CRezHashNode* FirstFromBucket(std::uint32_t nBucket) const;

    std::uint32_t m_nBuckets = 0;
    std::unique_ptr<CLinkList[]> m_pBuckets;
};
