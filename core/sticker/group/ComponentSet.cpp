// Keeps a list of live sticker components in step with what a scene asks for. addScene() turns
// scene entries into a map keyed by category and index, keepExactly() compares that map with
// mComponents, and draw() walks the same list once per z-order. remove() and clear() both take a
// component out of the list before they call its release().
#define LOG_TAG "VEXIMAGING"
#include "sticker/group/ComponentSet.h"

#include <algorithm>

#include <log/log.h>

using android::sp;

void ComponentSet::followPackage(const char* package, const char* name) {
    android::String8 key(package ? package : "");
    key.append(",");
    key.append(name ? name : "");
    if (key != mKey) clear();
    mKey = key;
}

void ComponentSet::addScene(const StickerInfo::Scene& scene, const StickerInfo::ComponentList& components,
                            Wanted& wanted) {
    for (const StickerInfo::SceneComponent& item : scene.component) {
        for (const StickerInfo::Component& record : components) {
            // An entry is added only when the package has a matching record, so a scene item
            // without one never reaches keepExactly().
            if (record.category == item.category && record.index == item.index) {
                wanted[{item.category, item.index}] = item.zOrder;
            }
        }
    }
}

void ComponentSet::keepExactly(const Wanted& wanted, const StickerInfo::ComponentList& components, const char* package,
                               const char* name, const Joining& joining) {
    // Present entries the scene no longer wants leave first.
    std::vector<std::pair<int, int>> leaving;
    // Keys are gathered before anything is removed, because remove() erases from mComponents and
    // would invalidate this loop's iterator. Two components of key (3, 0) give one entry.
    for (const sp<IComponent>& c : mComponents) {
        const std::pair<int, int> key(c->getCategory(), c->getIndex());
        if (wanted.count(key) == 0 && std::find(leaving.begin(), leaving.end(), key) == leaving.end()) {
            leaving.push_back(key);
        }
    }
    for (const auto& key : leaving) {
        // Every component of that key leaves, one at a time, as removeComponent would be called for each.
        const auto held = [&key](const sp<IComponent>& c) {
            return c->getCategory() == key.first && c->getIndex() == key.second;
        };
        while (std::any_of(mComponents.begin(), mComponents.end(), held)) {
            remove(static_cast<StickerInfo::Category>(key.first), key.second);
        }
    }
    for (const auto& entry : wanted) {
        const std::pair<int, int>& key = entry.first;
        const int zOrder = entry.second;
        const bool present = std::any_of(mComponents.begin(), mComponents.end(), [&key](const sp<IComponent>& c) {
            return c->getCategory() == key.first && c->getIndex() == key.second;
        });
        // A held key is skipped whole, so its components keep their state. The test runs once per
        // key, before the record loop, so two records with the same key both get a component.
        if (present) continue;
        for (const StickerInfo::Component& record : components) {
            if (record.category != key.first || record.index != key.second) continue;
            sp<IComponent> component = IComponent::create(package, name, zOrder, record);
            // The key stays absent after a null, so create() is tried again on the next call that
            // wants it.
            if (component == nullptr) continue;
            if (joining) joining(*component);
            component->initialize();
            mComponents.push_back(component);
        }
    }
}

void ComponentSet::remove(StickerInfo::Category category, int index) {
    for (auto it = mComponents.begin(); it != mComponents.end(); ++it) {
        if ((*it)->getCategory() == category && (*it)->getIndex() == index) {
            // This reference keeps the component alive once erase() drops the list's own, so
            // release() can still be called on it.
            const sp<IComponent> leaving = *it;
            mComponents.erase(it);
            leaving->release();
            return;
        }
    }
}

void ComponentSet::clear() {
    std::vector<sp<IComponent>> leaving;
    leaving.swap(mComponents);
    for (const sp<IComponent>& c : leaving) c->release();
}

void ComponentSet::forEach(const std::function<void(IComponent&)>& fn) const {
    for (const sp<IComponent>& c : mComponents) fn(*c);
}

void ComponentSet::draw(EglProgramManager& manager, const ComponentDrawInfo& info, const MatrixFor& matrixFor) const {
    // Components that joined with z-orders 2, 0, 2 draw as second, first, third.
    for (int z = 0; z < kZPasses; ++z) {
        for (const sp<IComponent>& c : mComponents) {
            if (c->getZOrder() == z) c->onDrawFrame(manager, info, matrixFor(c->getCategory()));
        }
    }
}
