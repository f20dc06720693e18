#include "calc/CalcState.h"

#include "model/Errors.h"

namespace vesklar::calc {

SectionsByNode sectionsByNode(const std::vector<int>& nodeOf, int nodeCount) {
    SectionsByNode index;
    index.offsets.assign(static_cast<std::size_t>(nodeCount) + 1, 0);
    for (std::size_t k = 1; k < nodeOf.size(); ++k)
        ++index.offsets[static_cast<std::size_t>(nodeOf[k]) + 1];
    for (std::size_t v = 1; v < index.offsets.size(); ++v)
        index.offsets[v] += index.offsets[v - 1];
    index.sections.resize(nodeOf.empty() ? 0 : nodeOf.size() - 1);
    std::vector<int> next(index.offsets.begin(), index.offsets.end() - 1);
    for (std::size_t k = 1; k < nodeOf.size(); ++k)
        index.sections[static_cast<std::size_t>(next[static_cast<std::size_t>(nodeOf[k])]++)] =
            static_cast<int>(k);
    return index;
}

const std::vector<RegisterRecord>& RegisterCache::get(const std::string& name, RegisterType type) {
    auto& cache = type == RegisterType::Pipe ? pipes_ : valves_;
    auto& last = type == RegisterType::Pipe ? lastPipe_ : lastValve_;
    if (last && last->first == name)
        return last->second;
    auto it = cache.find(name);
    if (it == cache.end()) {
        auto file = registerFile(programDir_, name, type);
        if (!file)
            throw IoError((programDir_ / (name + (type == RegisterType::Pipe ? ".rrm" : ".rvm"))).string(),
                          "registret finns ej");
        it = cache.emplace(name, readRegister(*file)).first;
    }
    last = &*it;
    return it->second;
}

} // namespace vesklar::calc
