/*
 * Hands out one shared object, made and dropped under mLock, whose data operations do nothing
 * beyond returning 0 where they return a value.
 */
#include "platform/avatar/AvatarHelper.h"

using android::Mutex;
using android::sp;

sp<AvatarHelper> AvatarHelper::sAvatarHelper;
Mutex AvatarHelper::mLock;

sp<AvatarHelper> AvatarHelper::getInstance() {
    Mutex::Autolock lock(mLock);
    // Null again after releaseInstance, so a later call makes a new object while earlier holders
    // keep the old one.
    if (sAvatarHelper == nullptr) sAvatarHelper = new AvatarHelper();
    return sAvatarHelper;
}

bool AvatarHelper::hasInstance() {
    Mutex::Autolock lock(mLock);
    return sAvatarHelper != nullptr;
}

void AvatarHelper::releaseInstance() {
    // Declared outside the inner block so that it outlives the lock.
    sp<AvatarHelper> dropped;
    {
        Mutex::Autolock lock(mLock);
        dropped = sAvatarHelper;
        sAvatarHelper.clear();
    }
    // The last reference, if this was it, goes outside the lock.
}

AvatarHelper::AvatarHelper() {}

AvatarHelper::~AvatarHelper() {}

int AvatarHelper::initialize(int, int) {
    return 0;
}

int AvatarHelper::setData(AvatarDataType, float*, float*, float*, int) {
    return 0;
}

void AvatarHelper::getAvatarAngle(glm::vec4*, bool) {}

void AvatarHelper::getNeutralAvatarAngle(glm::vec4*) {}

void AvatarHelper::getAvatarWeights(std::map<std::string, float>*, bool) {}

void AvatarHelper::release() {}
