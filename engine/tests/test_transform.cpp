// Affine transforms and the transform hierarchy: world and local values
// through rotated and scaled parents.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/math.h"
#include "engine/world.h"

namespace engine {
namespace {

// Absolute tolerance for one component, used where rotations go through sines and cosines. Results
// expected to be exact are compared with EXPECT_EQ instead, so switching those to this helper
// would weaken them.
constexpr float kEps = 1e-4f;

void expectNear(Vec3 actual, Vec3 expected, float eps = kEps) {
    EXPECT_NEAR(actual.x, expected.x, eps);
    EXPECT_NEAR(actual.y, expected.y, eps);
    EXPECT_NEAR(actual.z, expected.z, eps);
}

// With no translation and unit scale the matrix holds nothing but the rotation, so -200 and 160
// degrees about z compare equal although the triples differ.
void expectSameRotation(Vec3 a, Vec3 b) {
    // Compare the rotations, not the angle triples (several triples give one rotation).
    const Affine ra = Affine::trs({}, a, {1, 1, 1});
    const Affine rb = Affine::trs({}, b, {1, 1, 1});
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(ra.m[r][c], rb.m[r][c], kEps) << "row " << r << " column " << c;
}

TEST(Affine, EulerAnglesApplyZThenXThenY) {
    // z first: (1,0,0) -> (0,1,0); then x 90: (0,1,0) -> (0,0,1).
    expectNear(Affine::trs({}, {90, 0, 90}, {1, 1, 1}).applyVector({1, 0, 0}), {0, 0, 1});
    // z first: (1,0,0) -> (0,1,0); y leaves it. (y first would give (0,0,-1).)
    expectNear(Affine::trs({}, {0, 90, 90}, {1, 1, 1}).applyVector({1, 0, 0}), {0, 1, 0});
    // x then y: (0,1,0) -x90-> (0,0,1) -y90-> (1,0,0).
    expectNear(Affine::trs({}, {90, 90, 0}, {1, 1, 1}).applyVector({0, 1, 0}), {1, 0, 0});
}

// Covers the order within one transform. Rotating before scaling would stretch the turned vector
// by the y scale and give (0,3,0) in place of (0,2,0).
TEST(Affine, TranslationRotationScale) {
    const Affine a = Affine::trs({1, 2, 3}, {0, 0, 90}, {2, 3, 1});
    // Scale first, then rotate, then translate: (1,0,0) -> (2,0,0) -> (0,2,0) -> (1,4,3).
    expectNear(a.apply({1, 0, 0}), {1, 4, 3});
    // A vector is a direction with length, so it takes the scale and rotation but not the (1,2,3)
    // translation that apply adds.
    expectNear(a.applyVector({1, 0, 0}), {0, 2, 0});
}

// The scales are non-uniform and the rotations oblique, so swapping the factors of a product or
// undoing the steps in the wrong order changes the result. In a * b the right-hand transform is
// applied first.
TEST(Affine, InverseAndProduct) {
    const Affine a = Affine::trs({1, -2, 0.5f}, {10, 20, 30}, {2, 0.5f, 3});
    const Affine b = Affine::trs({-3, 1, 2}, {-40, 5, 170}, {1, 4, 0.25f});
    const Vec3 p{0.3f, -1.7f, 2.2f};
    expectNear(a.inverse().apply(a.apply(p)), p);
    expectNear((a * b).apply(p), a.apply(b.apply(p)));
    // The product must cancel in both parts: the 3x3 part becomes the identity, and the
    // translation returns to zero.
    const Affine id = a * a.inverse();
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(id.m[r][c], r == c ? 1.0f : 0.0f, kEps);
    expectNear(id.t, {0, 0, 0});
    expectNear(Affine::identity().inverse().apply(p), p);
}

// A zero x scale makes the matrix impossible to invert. The result is then exactly zero,
// translation included, rather than infinities or NaN from dividing by a zero determinant.
TEST(Affine, SingularInverseIsZero) {
    const Affine z = Affine::trs({5, 5, 5}, {0, 0, 0}, {0, 1, 1}).inverse();
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_EQ(z.m[r][c], 0.0f);
    EXPECT_EQ(z.t, (Vec3{0, 0, 0}));
}

// Local values for the two ancestors of the tested child, filled by position in the order grand,
// then parent. The label becomes part of the test's name, so it must be unique and made of
// letters, digits or underscores.
struct ParentCase {
    const char* label;
    Vec3 grandPosition, grandRotation, grandScale;
    Vec3 parentPosition, parentRotation, parentScale;
};

class TransformRoundTrip : public ::testing::TestWithParam<ParentCase> {};

TEST_P(TransformRoundTrip, WorldPositionSetsTheLocalOneThatYieldsIt) {
    const ParentCase& c = GetParam();
    World world;
    GameObject& grand = world.createObject("grand");
    grand.transform().setLocalPosition(c.grandPosition);
    grand.transform().setLocalEulerAngles(c.grandRotation);
    grand.transform().setLocalScale(c.grandScale);
    GameObject& parent = world.createObject("parent", &grand);
    parent.transform().setLocalPosition(c.parentPosition);
    parent.transform().setLocalEulerAngles(c.parentRotation);
    parent.transform().setLocalScale(c.parentScale);
    GameObject& child = world.createObject("child", &parent);

    // The same child is moved repeatedly, so each target also checks that nothing of the previous
    // local position leaks into the next.
    for (Vec3 target : {Vec3{0, 0, 0}, Vec3{1.5f, -2.25f, 0}, Vec3{-3, 4, 7}, Vec3{249, -100, 0}}) {
        child.transform().setPosition(target);
        expectNear(child.transform().position(), target, 1e-3f);
        // The local value is the parent's inverse applied to the world one.
        expectNear(parent.transform().transformPoint(child.transform().localPosition()), target, 1e-3f);
        // In the "canvas" case x = 249 becomes a local x of about (249 - 2.59) / 0.0104 = 23693,
        // where neighbouring floats lie about 0.002 apart. Passing at 1e-3 therefore needs both
        // routes to reach the same float.
        expectNear(parent.transform().inverseTransformPoint(target), child.transform().localPosition(), 1e-3f);
    }
    // And back: a local value gives the world one through the chain.
    child.transform().setLocalPosition({0.5f, 0.25f, -1});
    const Vec3 world1 = child.transform().position();
    // Clearing the local position first means that setPosition has to rebuild it from world1;
    // otherwise a setter that did nothing would pass.
    child.transform().setLocalPosition({});
    child.transform().setPosition(world1);
    expectNear(child.transform().localPosition(), {0.5f, 0.25f, -1}, 1e-3f);

    // Angles outside 0 to 360 and turns about several axes may be read back as another triple, so
    // the rotations are compared.
    for (Vec3 angles : {Vec3{0, 0, 0}, Vec3{0, 0, 45}, Vec3{0, 0, -200}, Vec3{30, 40, 50}, Vec3{-10, 170, 5}}) {
        child.transform().setEulerAngles(angles);
        expectSameRotation(child.transform().eulerAngles(), angles);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Parents, TransformRoundTrip,
    ::testing::Values(
        ParentCase{"identity", {}, {}, {1, 1, 1}, {}, {}, {1, 1, 1}},
        ParentCase{"translated", {3, -2, 1}, {}, {1, 1, 1}, {-1, 5, 0}, {}, {1, 1, 1}},
        ParentCase{"rotated2d", {}, {0, 0, 30}, {1, 1, 1}, {2, 0, 0}, {0, 0, -75}, {1, 1, 1}},
        ParentCase{"scaledUniform", {}, {}, {2, 2, 2}, {1, 1, 0}, {}, {0.5f, 0.5f, 0.5f}},
        ParentCase{"canvas", {0, 0, 0}, {}, {0.0104f, 0.0104f, 1}, {249, -30, 0}, {}, {1, 1, 1}},
        ParentCase{"rotatedScaled2d", {1, 2, 0}, {0, 0, 90}, {2, 3, 1}, {0.5f, 0, 0}, {0, 0, 20}, {1.5f, 0.5f, 1}},
        ParentCase{"rotatedScaled3d",
                   {1, 2, 3},
                   {10, 20, 30},
                   {2, 0.5f, 1.5f},
                   {-1, 0.5f, 2},
                   {-35, 60, 5},
                   {0.75f, 1.25f, 2}},
        ParentCase{"mirrored", {0, 0, 0}, {0, 0, 15}, {-1, 1, 1}, {2, 2, 0}, {}, {1, -2, 1}}),
    [](const ::testing::TestParamInfo<ParentCase>& info) { return std::string(info.param.label); });

// When only z is turned, angles add up without being wrapped: 30 + 350 reads as 380, not 20.
// Setting a world angle subtracts the parent's, so -20 is stored as -20 - 30 = -50.
TEST(Transform, TwoDimensionalRotationIsTheSumOfTheChain) {
    World world;
    GameObject& parent = world.createObject("parent");
    parent.transform().setLocalEulerAngles({0, 0, 30});
    GameObject& child = world.createObject("child", &parent);
    child.transform().setLocalEulerAngles({0, 0, 350});
    EXPECT_EQ(child.transform().eulerAngles(), (Vec3{0, 0, 380}));
    child.transform().setEulerAngles({0, 0, -20});
    EXPECT_EQ(child.transform().localEulerAngles(), (Vec3{0, 0, -50}));
    EXPECT_EQ(child.transform().eulerAngles(), (Vec3{0, 0, -20}));
}

// Scales multiply axis by axis and keep their sign: 2 * 0.5, 3 * -2 and 1 * 4 give (1, -6, 4).
TEST(Transform, LossyScaleIsTheProductOfTheChain) {
    World world;
    GameObject& a = world.createObject("a");
    a.transform().setLocalScale({2, 3, 1});
    GameObject& b = world.createObject("b", &a);
    b.transform().setLocalScale({0.5f, -2, 4});
    EXPECT_EQ(b.transform().lossyScale(), (Vec3{1, -6, 4}));
}

// Since the local position is what is kept, the object jumps in the world: under a parent at x =
// 10 it goes from x = 1 to x = 11. Code that wants it to stay put has to set the world position
// again afterwards.
TEST(Transform, ReparentingKeepsTheLocalValues) {
    World world;
    GameObject& a = world.createObject("a");
    a.transform().setLocalPosition({10, 0, 0});
    GameObject& b = world.createObject("b");
    b.transform().setLocalPosition({1, 2, 3});
    b.setParent(&a);
    EXPECT_EQ(b.transform().localPosition(), (Vec3{1, 2, 3}));
    expectNear(b.transform().position(), {11, 2, 3});
    // A null parent makes the object a root again, and the old parent's child list must lose it
    // too.
    b.setParent(nullptr);
    EXPECT_EQ(b.transform().position(), (Vec3{1, 2, 3}));
    EXPECT_EQ(a.childCount(), 0u);
}

}  // namespace
}  // namespace engine
