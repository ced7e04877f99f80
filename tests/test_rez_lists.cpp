/*
 * Checks the parts under the archive: a linked list, a hash table, a bounded reader over memory,
 * and packed type codes. List and hash only link nodes that live inside the caller's objects, so
 * those objects must stay in place while linked. A hash node supplies its own bucket and key name,
 * and its m_pItem leads back to the owner.
 */
#include <gtest/gtest.h>

#include "rez/LinkList.h"
#include "rez/RezArchive.h"
#include "rez/RezDataSource.h"
#include "rez/RezHash.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace {

struct Named;
class NameNode final : public CRezHashNode {
public:
    std::uint32_t Hash(std::uint32_t nBuckets) const override;
    const char* GetKeyName() const override;
};
struct Named {
    // The node points back at this object, so a copied Named would carry a node that still leads
    // to the original.
    explicit Named(std::string n) : name(std::move(n)) { node.m_pItem = this; }
    std::string name;
    NameNode node;
};
std::uint32_t NameNode::Hash(std::uint32_t nBuckets) const
{
    // Hashing by length puts names of equal length in one bucket on purpose: with 19 buckets,
    // "FRAME01" goes to 7 % 19 = 7.
    return static_cast<std::uint32_t>(static_cast<const Named*>(m_pItem)->name.size() % nBuckets);
}
const char* NameNode::GetKeyName() const { return static_cast<const Named*>(m_pItem)->name.c_str(); }

std::vector<std::string> Walk(const CRezHash& hash)
{
    std::vector<std::string> names;
    for (CRezHashNode* p = hash.GetFirst(); p; p = hash.GetNext(p))
        names.push_back(static_cast<Named*>(p->m_pItem)->name);
    return names;
}

}  // namespace

TEST(LinkList, AddRemoveKeepsBothEnds)
{
    CLinkList list;
    CLinkNode a, b, c;
    list.AddTail(&a);
    EXPECT_EQ(list.GetFirst(), &a);
    EXPECT_EQ(list.GetLast(), &a);
    list.AddTail(&b);
    list.AddHead(&c);  // c a b
    EXPECT_EQ(list.GetFirst(), &c);
    EXPECT_EQ(c.m_pNext, &a);
    EXPECT_EQ(a.m_pPrev, &c);
    EXPECT_EQ(list.GetLast(), &b);
    // Taking out the middle node must join its neighbours in both directions; the removals after
    // it cover the tail and the last node left.
    list.Remove(&a);  // c b
    EXPECT_EQ(c.m_pNext, &b);
    EXPECT_EQ(b.m_pPrev, &c);
    list.Remove(&b);
    EXPECT_EQ(list.GetLast(), &c);
    list.Remove(&c);
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.GetLast(), nullptr);
}

TEST(RezHash, BucketsByNameLengthAndFindsIgnoringCaseOnRequest)
{
    CRezHash hash;
    ASSERT_TRUE(hash.Create(19));
    Named frame1("FRAME01"), frame2("FRAME02"), ab("AB");
    hash.Insert(&frame1.node);
    hash.Insert(&frame2.node);
    hash.Insert(&ab.node);
    EXPECT_EQ(frame1.node.m_nBucket, 7u);
    EXPECT_EQ(frame2.node.m_nBucket, 7u);
    // FRAME02 was inserted later and stands first in bucket 7, so the search has to go past it.
    EXPECT_EQ(hash.FindByName("frame01", true), &frame1);
    EXPECT_EQ(hash.FindByName("frame01", false), nullptr);
    EXPECT_EQ(hash.FindByName("FRAME01", false), &frame1);
    EXPECT_EQ(hash.FindByName(nullptr, true), nullptr);

    // Bucket by bucket, the newest first inside a bucket; null after the last.
    EXPECT_EQ(Walk(hash), (std::vector<std::string>{"AB", "FRAME02", "FRAME01"}));
    EXPECT_EQ(hash.GetNext(&frame1.node), nullptr);

    // This node heads its bucket, so removing it must leave FRAME01 reachable as the new head.
    hash.Remove(&frame2.node);
    EXPECT_EQ(Walk(hash), (std::vector<std::string>{"AB", "FRAME01"}));
}

TEST(RezMemorySource, ReadsInsideTheImageOnly)
{
    std::array<std::uint8_t, 200> image{};
    // Each byte holds its own offset, so a value read back shows where it came from.
    for (std::size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<std::uint8_t>(i);
    CRezMemorySource source(nullptr);
    std::uint8_t out[8] = {};
    EXPECT_EQ(source.Read(0, 0, 4, out), 0u);  // closed
    ASSERT_TRUE(source.Open(image.data(), image.size()));
    EXPECT_TRUE(source.IsOpen());
    // The first two arguments are added: 100 + 8 starts at byte 108.
    ASSERT_EQ(source.Read(100, 8, 4, out), 4u);
    EXPECT_EQ(out[0], 108);
    EXPECT_EQ(out[3], 111);
    EXPECT_EQ(source.Read(196, 0, 4, out), 4u);  // up to the last byte
    // Bytes 197 to 200 go one past the end. The read gives nothing rather than the 3 bytes that
    // exist, unlike an entry's Read, which shortens the request.
    EXPECT_EQ(source.Read(196, 1, 4, out), 0u);
    // In 32 bits these offsets plus the length wrap round to 2, which would look like a position
    // inside the image.
    EXPECT_EQ(source.Read(0xFFFFFFFFu, 0xFFFFFFFFu, 4, out), 0u);
    EXPECT_EQ(source.Read(0, 0, 0, out), 0u);
    EXPECT_TRUE(source.Close());
    EXPECT_FALSE(source.IsOpen());
}

TEST(RezType, PacksLettersWithTheLastLowest)
{
    EXPECT_EQ(REZ_PNG, ('P' << 16) | ('N' << 8) | 'G');
    // Lower-case letters give the same code as capitals. A code that does not spell letters is
    // shown as a hex number.
    EXPECT_EQ(MakeRezType("png"), REZ_PNG);
    EXPECT_EQ(RezTypeName(REZ_JP2), "JP2");
    EXPECT_EQ(RezTypeName(1), "0x00000001");
}
