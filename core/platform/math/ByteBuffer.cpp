/*
 * Assembles each number byte by byte through read, which makes the result independent of the
 * host's byte order and of alignment.
 */
#include "platform/math/ByteBuffer.h"

#include <cstring>

ByteBuffer::ByteBuffer(const uint8_t* data, uint32_t size) : mData(data), mPosition(0), mSize(data ? size : 0) {}

bool ByteBuffer::read(uint32_t bytes, uint64_t& value) {
    // mPosition never passes mSize, so the subtraction cannot wrap; comparing mPosition + bytes
    // with mSize could overflow.
    if (mSize - mPosition < bytes) return false;
    value = 0;
    for (uint32_t i = 0; i < bytes; ++i) value |= static_cast<uint64_t>(mData[mPosition + i]) << (8 * i);
    mPosition += bytes;
    return true;
}

int ByteBuffer::getShort() {
    uint64_t v;
    // The narrowing to 16 bits comes first so that the sign survives: bytes FE FF give 0xFFFE,
    // then -2.
    return read(sizeof(int16_t), v) ? static_cast<int16_t>(static_cast<uint16_t>(v)) : 0;
}

int32_t ByteBuffer::getInt() {
    uint64_t v;
    return read(sizeof(int32_t), v) ? static_cast<int32_t>(static_cast<uint32_t>(v)) : 0;
}

int64_t ByteBuffer::getInt64() {
    uint64_t v;
    return read(sizeof(int64_t), v) ? static_cast<int64_t>(v) : 0;
}

float ByteBuffer::getFloat() {
    uint64_t v;
    if (!read(sizeof(float), v)) return 0.0f;
    const uint32_t bits = static_cast<uint32_t>(v);
    float f;
    memcpy(&f, &bits, sizeof(f));
    return f;
}

void ByteBuffer::skipBytes(uint32_t n) {
    mPosition += n < mSize - mPosition ? n : mSize - mPosition;
}
