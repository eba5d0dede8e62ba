// The process-wide source of avatar tracking data for the animated avatar component. No tracking stands
// behind it yet: the data operations accept their arguments, leave every output as it was and report
// success, so an avatar keeps its neutral pose. Singleton creation and release: any thread, under mLock;
// the data operations touch no shared state.
#pragma once

#include <map>
#include <string>

#include <glm/vec4.hpp>
#include <utils/Mutex.h>
#include <utils/RefBase.h>
#include <utils/StrongPointer.h>

class AvatarHelper : public virtual android::RefBase {
  public:
    enum AvatarDataType : int {
        AVATAR_DATA_TYPE_0 = 0,  // the two kinds of tracking input the avatar component sends
        AVATAR_DATA_TYPE_1 = 1,
    };

    /// The singleton, made on first use.
    static android::sp<AvatarHelper> getInstance();
    static bool hasInstance();
    /// Drops the singleton; the object lives on while other strong pointers hold it.
    static void releaseInstance();

    /// 0.
    int initialize(int, int);
    /// 0; the arrays are not read.
    int setData(AvatarDataType type, float*, float*, float*, int);
    /// Nothing is written to angle.
    void getAvatarAngle(glm::vec4* angle, bool);
    void getNeutralAvatarAngle(glm::vec4* angle);
    /// The map is left as it was.
    void getAvatarWeights(std::map<std::string, float>* weights, bool);
    void release();

    ~AvatarHelper() override;

    static android::sp<AvatarHelper> sAvatarHelper;
    static android::Mutex mLock;

  private:
    AvatarHelper();

    std::map<std::string, float> mWeights;  // for the tracking that may fill the outputs one day
};
