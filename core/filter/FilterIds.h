// Filter type ids: the argument of VexFilter::create and the result of getFilterType.
#pragma once

enum FilterTypeId : int {
    kFilterNone = -1,       // no filter type
    kFilterNoEffect = 400,  // the pass-through effect, the universal fallback
    kFilterLookupTable = 600,
    kFilterExternal = 2000,
};
