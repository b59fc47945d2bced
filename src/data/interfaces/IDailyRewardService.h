#pragma once

namespace DefaultNamespace {

// Pays the daily reward that is due and restarts its clock; run once at every scene start.
class IDailyRewardService {
  public:
    virtual ~IDailyRewardService() = default;
    virtual void Apply() = 0;
};

}  // namespace DefaultNamespace
