#include "platform/math/LowPassFilter.h"

namespace {
constexpr float kScale = 2000.0f;        // samples are stored multiplied by this
constexpr size_t kMaxSamples = 8;        // the oldest goes before a ninth is added
constexpr size_t kMinForSmoothing = 2;   // fewer stored samples: no extrapolation, no mean
constexpr float kExtrapolation = 0.75f;  // share of the step from the newest stored sample
}  // namespace

LowPassFilter::LowPassFilter() : mMeanX(0.0f), mMeanY(0.0f) {}

LowPassFilter::~LowPassFilter() {}

bool LowPassFilter::putPassedData(float* x, float* y) {
    float sx = *x * kScale;
    float sy = *y * kScale;
    if (mSamples.size() >= kMaxSamples) mSamples.pop_front();
    if (mSamples.size() >= kMinForSmoothing) {
        const LowPassFilterData& last = mSamples.back();
        sx = sx + kExtrapolation * (sx - last.x);
        sy = sy + kExtrapolation * (sy - last.y);
    }
    mSamples.push_back({sx, sy});
    if (mSamples.size() >= kMinForSmoothing) {
        float sumX = 0.0f, sumY = 0.0f;
        for (const LowPassFilterData& s : mSamples) {
            sumX += s.x;
            sumY += s.y;
        }
        mMeanX = sumX / mSamples.size();
        mMeanY = sumY / mSamples.size();
        *x = mMeanX / kScale;
        *y = mMeanY / kScale;
    } else {
        *x = sx / kScale;
        *y = sy / kScale;
    }
    return true;
}

void LowPassFilter::removeFrontItem() {
    if (!mSamples.empty()) mSamples.pop_front();
}
