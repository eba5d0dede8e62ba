// Reads little-endian numbers one after another from bytes it does not own (face-data blobs, model
// buffers). A read that would pass the end gives 0 and leaves the position where it was, so a short blob
// decodes to zeros. Values may start at any offset. Thread: one at a time.
#pragma once

#include <cstdint>

class ByteBuffer {
  public:
    /// data must outlive the reader; nothing is copied. A null data reads as empty.
    ByteBuffer(const uint8_t* data, uint32_t size);

    int getShort();      // int16, sign-extended; position += 2
    int32_t getInt();    // position += 4
    int64_t getInt64();  // low word first; position += 8
    float getFloat();    // IEEE-754 single; position += 4
    /// position += n, at most to the end.
    void skipBytes(uint32_t n);

    uint32_t position() const { return mPosition; }
    uint32_t size() const { return mSize; }

  private:
    // The value's bytes, little-endian, into an unsigned integer; false when fewer than bytes remain.
    bool read(uint32_t bytes, uint64_t& value);

    const uint8_t* mData;
    uint32_t mPosition;
    uint32_t mSize;
};
