#pragma once

#include <typeinfo>
#include <vector>

/// What a `dynamic_cast` of one object to each of the classes asked for gave, kept with the
/// object. Windows ask a model or a controller logic for its concrete class on every refresh;
/// through a deep hierarchy a cast costs more than the rest of such a refresh, and an
/// object's class never changes while it lives.
class TFoundClasses {
public:
    /// `self` seen as a `T` (null when it is not one): cast once, then remembered.
    template <class T, class TSelf> [[nodiscard]] T* Find(const TSelf* self) const {
        for (const TFound& found : found_) {
            if (found.type == &typeid(T)) {
                return static_cast<T*>(found.object);
            }
        }
        T* object = dynamic_cast<T*>(const_cast<TSelf*>(self));
        found_.push_back({&typeid(T), object});
        return object;
    }

private:
    struct TFound {
        const std::type_info* type;
        void* object;
    };
    mutable std::vector<TFound> found_;
};
