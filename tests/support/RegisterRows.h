#pragma once

// One register row with the values the balancing reads.

#include "model/Records.h"

namespace vesklar::test {

inline RegisterRecord registerRow(std::int16_t dimension, float innerDiameter, float kvs, float kvMin = 0,
                                  float kvMax = 0) {
    RegisterRecord r;
    r.Dimension = dimension;
    r.InnerDiameter = innerDiameter;
    r.Kvs = kvs;
    r.KvMin = kvMin;
    r.KvMax = kvMax;
    return r;
}

} // namespace vesklar::test
