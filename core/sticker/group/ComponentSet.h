// The components of one group (a face slot's sequence group or an overlay layer's group): kept in the
// order they joined, so that components of one z-order always draw in the same order; made through the
// component factory when a scene wants them and released when it no longer does or the package changes.
//
// Call order per frame: followPackage(), then keepExactly() with the scene's wanted entries, then
// forEach() to feed data and draw() to draw. release(): every component leaves.
//
// Thread: the render thread; clear() also on the thread that replaces the filter (under the program
// manager's lock, never during a frame).
#pragma once

#include <functional>
#include <map>
#include <utility>
#include <vector>

#include <utils/String8.h>
#include <utils/StrongPointer.h>

#include "sticker/component/IComponent.h"
#include "sticker/package/StickerInfo.h"

class ComponentSet {
  public:
    /// z-order passes: components whose z-order is outside 0..kZPasses-1 are made and fed but never drawn.
    static constexpr int kZPasses = 6;

    /// The components a scene wants, by (category, index) -> z-order. A key listed twice keeps the
    /// later z-order.
    using Wanted = std::map<std::pair<int, int>, int>;
    /// Called for a new component before its initialize().
    using Joining = std::function<void(IComponent&)>;
    /// The matrix a component of category draws with.
    using MatrixFor = std::function<float*(StickerInfo::Category)>;

    /// Releases every component when "<package>,<name>" differs from the key of the last call.
    void followPackage(const char* package, const char* name);
    /// wanted += the package components of each scene component (by category and index).
    static void addScene(const StickerInfo::Scene& scene, const StickerInfo::ComponentList& components, Wanted& wanted);
    /// Releases the components not in wanted, then makes those of wanted not held yet: one per package
    /// component record of that category and index, in list order, with joining called before its
    /// initialize(). A kind without a component class is skipped.
    void keepExactly(const Wanted& wanted, const StickerInfo::ComponentList& components, const char* package,
                     const char* name, const Joining& joining = nullptr);
    /// The first component of category and index leaves (release()); none: nothing.
    void remove(StickerInfo::Category category, int index);
    /// Every component leaves (release()).
    void clear();
    /// Calls fn for every component in joining order.
    void forEach(const std::function<void(IComponent&)>& fn) const;
    /// Draws the z-order passes 0..5, each in joining order.
    void draw(EglProgramManager& manager, const ComponentDrawInfo& info, const MatrixFor& matrixFor) const;

    size_t size() const { return mComponents.size(); }
    bool empty() const { return mComponents.empty(); }

  private:
    android::String8 mKey;
    std::vector<android::sp<IComponent>> mComponents;
};
