// vexlo-effect-ids: prints every filter id for which the filter handle makes a filter, one a line, in
// ascending order: the ids that README.md's table of effects lists (scripts/check-effect-table).
#include <cstdio>

#include <veximaging/VexImaging.h>

namespace {
// Far above every id in use, so that a new family shows up here without a change.
constexpr int kHighestIdTried = 65535;
}  // namespace

int main() {
    for (int id = 0; id <= kHighestIdTried; ++id) {
        VexImaging* handle = VexImaging::create(id, nullptr);
        if (handle == nullptr) continue;
        std::printf("%d\n", id);
        delete handle;
    }
    return 0;
}
