#pragma once
#include <map>
#include <typeindex>

namespace Engine {

// Objects looked up by type; the registry does not own them.
class Services {
  public:
    template <class T>
    void SetService(T* service) {
        services_[typeid(T)] = service;
    }
    template <class T>
    T* GetService() const {
        auto it = services_.find(typeid(T));
        return it == services_.end() ? nullptr : static_cast<T*>(it->second);
    }

  private:
    std::map<std::type_index, void*> services_;
};

}  // namespace Engine
