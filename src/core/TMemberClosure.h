#pragma once

#include <cstring>
#include <typeinfo>

/// An object together with one of its operations that takes Args and returns nothing.
/// Two closures are equal when both the object and the operation are the same: the same
/// operation on two objects, or two operations of one object, are different closures.
/// The closure neither owns nor keeps the object alive.
template <class... Args> class TMemberClosure {
public:
    TMemberClosure() = default;

    template <class T>
    TMemberClosure(T* object, void (T::*method)(Args...)) : object_(object), type_(&typeid(T)) {
        static_assert(sizeof(method) <= sizeof(methodBytes_));
        std::memcpy(methodBytes_, &method, sizeof(method));
        invoke_ = [](void* obj, const unsigned char* bytes, Args... args) {
            void (T::*m)(Args...);
            std::memcpy(&m, bytes, sizeof(m));
            (static_cast<T*>(obj)->*m)(args...);
        };
    }

    void operator()(Args... args) const { invoke_(object_, methodBytes_, args...); }
    [[nodiscard]] bool IsEmpty() const { return invoke_ == nullptr; }
    [[nodiscard]] const void* Object() const { return object_; }

    friend bool operator==(const TMemberClosure& a, const TMemberClosure& b) {
        if (a.object_ != b.object_ || a.invoke_ == nullptr || b.invoke_ == nullptr) {
            return a.object_ == b.object_ && a.invoke_ == b.invoke_;
        }
        return *a.type_ == *b.type_ && std::memcmp(a.methodBytes_, b.methodBytes_, sizeof(methodBytes_)) == 0;
    }

private:
    // A member pointer of a class with virtual operations is as large as they come.
    struct Probe {
        virtual ~Probe() = default;
    };
    using TProbeMethod = void (Probe::*)(Args...);

    void* object_ = nullptr;
    const std::type_info* type_ = nullptr;
    alignas(TProbeMethod) unsigned char methodBytes_[2 * sizeof(TProbeMethod)] = {};
    void (*invoke_)(void*, const unsigned char*, Args...) = nullptr;
};
