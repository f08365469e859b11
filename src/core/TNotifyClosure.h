#pragma once

#include <cstring>
#include <typeinfo>

/// A notify handler of the window level: an object together with one of its operations
/// that takes the sender and returns nothing. Two closures are equal when both the
/// object and the operation are the same (the sibling of `TVirtualVarkClosure`).
class TNotifyClosure {
public:
    TNotifyClosure() = default;

    template <class T>
    TNotifyClosure(T* object, void (T::*method)(void* sender)) : object_(object), type_(&typeid(T)) {
        static_assert(sizeof(method) <= sizeof(methodBytes_));
        std::memcpy(methodBytes_, &method, sizeof(method));
        invoke_ = [](void* obj, const unsigned char* bytes, void* sender) {
            void (T::*m)(void*);
            std::memcpy(&m, bytes, sizeof(m));
            (static_cast<T*>(obj)->*m)(sender);
        };
    }

    void operator()(void* sender) const { invoke_(object_, methodBytes_, sender); }
    [[nodiscard]] bool IsEmpty() const { return invoke_ == nullptr; }
    [[nodiscard]] const void* Object() const { return object_; }

    friend bool operator==(const TNotifyClosure& a, const TNotifyClosure& b) {
        if (a.object_ != b.object_ || a.invoke_ == nullptr || b.invoke_ == nullptr) {
            return a.object_ == b.object_ && a.invoke_ == b.invoke_;
        }
        return *a.type_ == *b.type_ && std::memcmp(a.methodBytes_, b.methodBytes_, sizeof(methodBytes_)) == 0;
    }

private:
    struct Probe {
        virtual ~Probe() = default;
    };
    void* object_ = nullptr;
    const std::type_info* type_ = nullptr;
    alignas(void (Probe::*)(void*)) unsigned char methodBytes_[2 * sizeof(void(Probe::*)(void*))] = {};
    void (*invoke_)(void*, const unsigned char*, void*) = nullptr;
};
