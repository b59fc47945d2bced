#pragma once
#include <string>
#include <typeinfo>

namespace Core {

// A readable name of a type for error lines ("Data::UserData", not its mangled form).
std::string ReadableTypeName(const std::type_info& type);

template <class T>
std::string TypeName() {
    return ReadableTypeName(typeid(T));
}

}  // namespace Core
