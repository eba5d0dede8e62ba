// A flat container of values handed along with some notifications; written and read in the same order.
// One thread at a time.
#pragma once
#include <cstdint>
#include <cstring>
#include <vector>

#include <utils/Errors.h>

namespace android {

class Parcel {
  public:
    size_t dataSize() const { return mData.size(); }
    size_t dataPosition() const { return mPosition; }
    void setDataPosition(size_t pos) const { mPosition = pos < mData.size() ? pos : mData.size(); }

    status_t writeInt32(int32_t value) { return write(&value, sizeof(value)); }
    status_t writeInt64(int64_t value) { return write(&value, sizeof(value)); }
    /// The next value; 0 once the data is used up.
    int32_t readInt32() const { return read<int32_t>(); }
    int64_t readInt64() const { return read<int64_t>(); }

  private:
    status_t write(const void* value, size_t size) {
        const uint8_t* bytes = static_cast<const uint8_t*>(value);
        mData.insert(mData.begin() + static_cast<std::ptrdiff_t>(mPosition), bytes, bytes + size);
        mPosition += size;
        return OK;
    }
    template <typename T>
    T read() const {
        T value = 0;
        if (mData.size() - mPosition < sizeof(T)) return value;
        memcpy(&value, mData.data() + mPosition, sizeof(T));
        mPosition += sizeof(T);
        return value;
    }
    std::vector<uint8_t> mData;
    mutable size_t mPosition = 0;
};

}  // namespace android
