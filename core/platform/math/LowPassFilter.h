// Smooths a 2D value over the last 8 samples, extrapolating each new sample a little from the one before.
// Thread: one user at a time; no lock.
#pragma once

#include <deque>

#include <utils/RefBase.h>

class LowPassFilter : public virtual android::RefBase {
  public:
    struct LowPassFilterData {
        float x;
        float y;
    };

    LowPassFilter();
    ~LowPassFilter() override;

    /// Adds the sample (*x, *y) and replaces both by the smoothed values: the first sample comes back as it
    /// is, later ones as the mean of the stored samples, the new one extrapolated by 0.75 of its step from
    /// the newest stored one once two or more are stored. Always true.
    bool putPassedData(float* x, float* y);
    /// Forgets the oldest sample; nothing when there is none.
    void removeFrontItem();
    /// The number of samples held (at most 8).
    size_t size() const { return mSamples.size(); }

  private:
    std::deque<LowPassFilterData> mSamples;  // oldest first, scaled by kScale
    float mMeanX;
    float mMeanY;
};
