#pragma once
// The byte stream that sprite and Logic records are saved to and loaded from. Records are
// built field by field (platform/bytes.h) and handed over whole; every call reports whether
// all bytes went through.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CSpriteStream {
public:
    virtual ~CSpriteStream() = default;
    virtual bool Write(const void* data, std::size_t count) = 0;
    virtual bool Read(void* data, std::size_t count) = 0;
};

// A stream over a growable byte buffer; reads start at the front.
class CMemoryStream : public CSpriteStream {
public:
    CMemoryStream() = default;
    explicit CMemoryStream(std::vector<std::uint8_t> data) : m_Data(std::move(data)) {}

    bool Write(const void* data, std::size_t count) override;
    bool Read(void* data, std::size_t count) override;

    const std::vector<std::uint8_t>& Data() const { return m_Data; }
    std::size_t ReadPosition() const { return m_nReadPos; }

private:
    std::vector<std::uint8_t> m_Data;
    std::size_t m_nReadPos = 0;
};

// Strings in the records are fixed fields of this many bytes, zero-padded, cut to fit.
constexpr std::size_t kRecordNameSize = 128;

// Writes `text` as a fixed name field (at most kRecordNameSize - 1 characters, NUL-padded).
std::uint8_t* PutNameField(std::uint8_t* p, const std::uint8_t* end, const std::string& text);
// Reads a fixed name field; the text ends at the first NUL or at the field's end.
const std::uint8_t* GetNameField(const std::uint8_t* p, const std::uint8_t* end, std::string& text);
