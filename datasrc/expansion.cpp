// The time grid: the root starts an expansion over the caller's arrays and
// then produces one row per call; each source fills only the slots that no
// source before it in the tree has filled.
#include <cmath>
#include <stdexcept>

#include "Tvds.h"

namespace rillog {

void TVDs::RootInitExpansion(TDateTime start, int32_t interval, double* val, uint8_t* ok) {
    if (val) exp_->val = val;
    if (ok) exp_->ok = ok;
    if (!exp_->val || !exp_->ok) throw std::runtime_error("InitExpansion: val or ok null");
    for (int32_t k = 0, n = RootWidth(); k < n; ++k) exp_->val[k] = 0.0;
    exp_->start = start;
    exp_->interval = interval;
    exp_->rowTime = start;
    exp_->offset = -interval;
    InitExpansion();
}

void TVDs::InitExpansion() {
    for (auto& child : sources_) child->InitExpansion();
}

void TVDs::RootNextRow() {
    // 32-bit grid offsets wrap after about 68 years; C++20 makes that modular.
    exp_->offset = static_cast<int32_t>(static_cast<int64_t>(exp_->offset) + exp_->interval);
    exp_->rowTime = OffsetToDT(exp_->offset);
    uint8_t* ok = exp_->ok;
    for (int32_t k = 0, n = RootWidth(); k < n; ++k)
        if (ok[k] != kFlagUnwanted) ok[k] = kFlagNone;
    NextRow();
}

void TVDs::NextRow() {
    for (auto& child : sources_) child->NextRow();
}

TDateTime TVDs::OffsetToDT(int64_t offset) const {
    return exp_->start + static_cast<double>(offset) * (1.0 / kSecsPerDay);
}

int64_t TVDs::DTToOffset(TDateTime dt) const { return SecondsBetween(exp_->start, dt); }

}  // namespace rillog
