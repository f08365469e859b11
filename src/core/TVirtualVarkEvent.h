#pragma once

#include <cstring>
#include <typeinfo>
#include <vector>

/// A subscriber of an event: an object together with one of its operations that takes
/// no argument and returns nothing. Two closures are equal when both the object and the
/// operation are the same.
class TVirtualVarkClosure {
public:
    TVirtualVarkClosure() = default;

    template <class T>
    TVirtualVarkClosure(T* object, void (T::*method)()) : object_(object), type_(&typeid(T)) {
        static_assert(sizeof(method) <= sizeof(methodBytes_));
        std::memcpy(methodBytes_, &method, sizeof(method));
        invoke_ = [](void* obj, const unsigned char* bytes) {
            void (T::*m)();
            std::memcpy(&m, bytes, sizeof(m));
            (static_cast<T*>(obj)->*m)();
        };
    }

    void operator()() const { invoke_(object_, methodBytes_); }
    [[nodiscard]] bool IsEmpty() const { return invoke_ == nullptr; }
    [[nodiscard]] const void* Object() const { return object_; }

    friend bool operator==(const TVirtualVarkClosure& a, const TVirtualVarkClosure& b) {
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
    alignas(void (Probe::*)()) unsigned char methodBytes_[2 * sizeof(void(Probe::*)())] = {};
    void (*invoke_)(void*, const unsigned char*) = nullptr;
};

/// Multicast event of the model layer. Carries no data: a subscriber asks the object it
/// subscribed to for the state it needs. A duplicate subscription is ignored; firing
/// while disabled or already firing calls nothing.
///
/// A subscriber removed during a firing is not called by it; the firing flag is reset
/// on every exit, also when a subscriber throws.
class TVirtualVarkEvent {
public:
    TVirtualVarkEvent() = default;
    TVirtualVarkEvent(const TVirtualVarkEvent&) = delete;
    TVirtualVarkEvent& operator=(const TVirtualVarkEvent&) = delete;
    ~TVirtualVarkEvent() = default;

    void Add(const TVirtualVarkClosure& closure);
    void Remove(const TVirtualVarkClosure& closure);
    template <class T> void Add(T* object, void (T::*method)()) { Add(TVirtualVarkClosure(object, method)); }
    template <class T> void Remove(T* object, void (T::*method)()) {
        Remove(TVirtualVarkClosure(object, method));
    }
    /// Removes every subscription of one object (used when a subscriber dies first).
    void RemoveObject(const void* object);

    void Fire();
    void Notify() { Fire(); }
    void Enable() { enabled_ = true; }
    void Disable() { enabled_ = false; }
    [[nodiscard]] bool IsEnabled() const { return enabled_; }
    [[nodiscard]] bool IsFiring() const { return firing_; }
    [[nodiscard]] int GetCount() const;

private:
    void Compact();

    // Entries removed during a firing are emptied in place and dropped afterwards, so a
    // firing never shifts the list under its own feet.
    std::vector<TVirtualVarkClosure> subscribers_;
    bool enabled_ = true;
    bool firing_ = false;
    bool holes_ = false;
};
