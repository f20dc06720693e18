#include "calc/CalcState.h"

#include "model/Errors.h"

namespace vesklar::calc {

const std::vector<RegisterRecord>& RegisterCache::get(const std::string& name, RegisterType type) {
    auto key = std::make_pair(static_cast<int>(type), name);
    if (auto it = cache_.find(key); it != cache_.end())
        return it->second;
    auto file = registerFile(programDir_, name, type);
    if (!file)
        throw IoError((programDir_ / (name + (type == RegisterType::Pipe ? ".rrm" : ".rvm"))).string(),
                      "registret finns ej");
    return cache_.emplace(key, readRegister(*file)).first->second;
}

} // namespace vesklar::calc
