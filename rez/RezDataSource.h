#pragma once
// The byte sources an archive reads through. The one kind is a memory image (the archive
// linked into the program, or a buffer a tool or test holds); it checks every read against
// the image's size, because an archive is outside input.
#include "rez/LinkList.h"

#include <cstddef>
#include <cstdint>

class CRezArchive;

class CRezDataSource : public CLinkNode {
public:
    explicit CRezDataSource(CRezArchive* pArchive) : m_pArchive(pArchive) {}
    virtual ~CRezDataSource() = default;
    CRezDataSource(const CRezDataSource&) = delete;
    CRezDataSource& operator=(const CRezDataSource&) = delete;

    // Copies nLength bytes from nOffset + nPosition; returns nLength, or 0 when the range is
    // not wholly inside the image (or nLength is 0).
    virtual std::uint32_t Read(std::uint32_t nOffset, std::uint32_t nPosition, std::uint32_t nLength, void* pDest) = 0;
    virtual bool Close() = 0;
    virtual bool IsOpen() const = 0;
    // Size of the image in bytes (0 while closed).
    virtual std::uint64_t GetSize() const = 0;

    CRezArchive* m_pArchive;
};

class CRezMemorySource : public CRezDataSource {
public:
    using CRezDataSource::CRezDataSource;

    // Keeps the pointer, not a copy: the image must outlive the source.
    bool Open(const void* pImage, std::size_t nSize);
    std::uint32_t Read(std::uint32_t nOffset, std::uint32_t nPosition, std::uint32_t nLength, void* pDest) override;
    bool Close() override;
    bool IsOpen() const override { return m_pImage != nullptr; }
    std::uint64_t GetSize() const override { return m_nSize; }

private:
    const std::uint8_t* m_pImage = nullptr;
    std::uint64_t m_nSize = 0;
};
