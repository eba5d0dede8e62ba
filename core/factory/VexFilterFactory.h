// The registry of filters by type id. Thread: any.
#pragma once

class VexFilter;

class VexFilterFactory {
  public:
    /// A new filter of filterType, owned by the caller; null when the id makes none.
    static VexFilter* create(int filterType, void* arg);
};
