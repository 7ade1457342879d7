// Growable text buffers of 8-bit or 16-bit characters, and a buffer with a
// cursor that reads whitespace-separated integers out of a line.
//
// A buffer grows to exactly the size it needs (a character appended gets a
// few bytes of slack). Converting between the encodings replaces the buffer
// by one of exactly the converted size: narrowing keeps each character's
// low byte, widening sign-extends each byte (0x80 to 0xFF become 0xFF80 to
// 0xFFFF).
#pragma once

#include <cstdint>
#include <cstdio>

class TPackStream;

enum : uint8_t {
    kTextEncodingNone = 0,
    kTextEncodingWide = 1,
    kTextEncodingNarrow = 2,
};

// A line read from a stream holds at most this many characters, its line
// feed included.
constexpr int kTextLineLimit = 4093;
// Format and FormatWide keep at most this many characters.
constexpr int kTextFormatLimit = 2047;

class CTextString {
public:
    CTextString() = default;
    CTextString(const CTextString& other);
    CTextString& operator=(const CTextString& other);
    ~CTextString();

    // Length 0; unless `keep`, the buffer is freed too.
    void Clear(int keep);
    // The other's encoding, length and whole buffer.
    void Assign(const CTextString& other);
    // Null or empty text frees the buffer.
    void AssignText(const char* text);
    void AssignWide(const char16_t* text);
    // Appends in this buffer's encoding; a buffer without one takes the
    // other's. Null, empty or encoding-less text changes nothing.
    void Append(const CTextString& other);
    void AppendText(const char* text);
    void AppendWide(const char16_t* text);
    // One 8-bit character; nothing on a buffer without encoding.
    void AppendChar(char c);
    void AppendWideChar(char16_t c);
    // `size` raw bytes right behind the characters; the length grows by
    // `count`. Nothing on a buffer without encoding.
    void AppendBytes(const void* bytes, int size, int count);

    int GetLength() const { return m_length; }
    int GetCapacity() const { return m_capacity; }
    uint8_t GetEncoding() const { return m_encoding; }
    // The characters, converted in place; null when there are none.
    char* GetText();
    char16_t* GetWide();
    // Converts (when there are characters) and sets the encoding.
    void SetEncoding(int encoding);
    void SetBytes(const void* bytes, int size, int length);

    // One line, its line feed kept; false at the end of the stream (the
    // buffer then unchanged).
    bool ReadLine(FILE* stream);
    bool ReadPackLine(TPackStream* stream);
    // Each byte of the line becomes one 16-bit character (0 to 255).
    bool ReadWideLine(FILE* stream);
    // 8-bit text loses a final line feed; 16-bit text has it overwritten by
    // 0, its length kept.
    void StripLineEnd();

    void Format(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // The format is narrowed and formatted as 8-bit text (so %s takes 8-bit
    // text); the result is widened.
    void FormatWide(const char16_t* format, ...);

    bool IsCharAt(int position, char c) const;
    bool IsWideCharAt(int position, char16_t c) const;
    void Swap(CTextString& other);

protected:
    void Replace(uint8_t* chars, int capacity);
    int UsedBytes() const { return m_encoding == kTextEncodingWide ? 2 * m_length : m_length; }
    int CharAt(int position) const;

    uint8_t* m_chars = nullptr;
    int32_t m_capacity = 0;
    int32_t m_length = 0;
    uint8_t m_encoding = kTextEncodingNone;
};

// A text buffer read field by field.
class CTextSplitter : public CTextString {
public:
    CTextSplitter() = default;

    // The cursor to the first character.
    void Rewind();
    // The next integer: spaces and tabs are skipped; at the end the cursor
    // goes and the result is false; a character that is neither a digit nor
    // '-' gives false with the cursor on it. Otherwise the number is read,
    // the cursor stops on the next space, tab, ',' or ';' (or the end).
    bool NextField(int32_t* out);
    // -1 when the line is used up.
    int Cursor() const { return m_cursor; }

private:
    int m_cursor = -1;
};

// New MemAlloc'd copies; the caller frees them.
char* NarrowText(const char16_t* text);
char16_t* WidenText(const char* text);
// 256 and above (unsigned) become a space.
char NarrowChar(char16_t c);
// Sign-extended.
char16_t WidenChar(char c);
size_t WideLength(const char16_t* text);
