// An object's classes found once and remembered: the same answers a cast gives, for a base,
// the object's own class, a second base and an unrelated class.

#include "TFoundClasses.h"

#include <gtest/gtest.h>

namespace {

struct Base {
    virtual ~Base() = default;
    template <class T> T* As() const { return found.Find<T>(this); }
    TFoundClasses found;
};
struct Middle : Base {};
struct Other {
    virtual ~Other() = default;
};
struct Leaf : Middle, Other {};
struct Unrelated {
    virtual ~Unrelated() = default;
};

TEST(FoundClasses, AnswerAsACastDoesEveryTimeTheyAreAsked) {
    Leaf leaf;
    Middle middle;
    const Base* asBase = &leaf;
    for (int ask = 0; ask < 3; ++ask) {
        EXPECT_EQ(asBase->As<Leaf>(), &leaf);
        EXPECT_EQ(asBase->As<Middle>(), static_cast<Middle*>(&leaf));
        EXPECT_EQ(asBase->As<Other>(), static_cast<Other*>(&leaf)) << "across to a second base";
        EXPECT_EQ(asBase->As<Unrelated>(), nullptr);
        const Base* plain = &middle;
        EXPECT_EQ(plain->As<Leaf>(), nullptr) << "a class the object is not";
        EXPECT_EQ(plain->As<Middle>(), &middle);
    }
}

} // namespace
