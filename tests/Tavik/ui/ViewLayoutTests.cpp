// The layout helpers: which constraints each makes, on which view they are installed, the sign
// of their constants, and what removeAllConstraints leaves behind.
#include <Tavik/ui/ViewLayout.h>

#include <UIKit/NSLayoutConstraint.h>
#include <UIKit/UIView.h>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using A = NSLayoutAttribute;

// Runs each layout helper on a small view tree and compares the constraints it made with a written
// list. Made is the comparable record of one constraint; Tree supplies the views and collects the
// records. Views are compared by pointer, so the expected list has to be built from the same tree
// the helper ran on. Later tests look at which view holds a constraint, at the frames after a
// layout pass, and at what is left after removal.
struct Made {
    A attribute;
    NSObject* secondItem;
    A secondAttribute;
    double constant;
    friend bool operator==(const Made&, const Made&) = default;
};

// googletest finds this operator when a comparison fails and prints the record with it. Attributes
// are cast to long so that they print as numbers.
std::ostream& operator<<(std::ostream& out, const Made& m)
{
    return out << "{attr " << long(m.attribute) << ", second " << m.secondItem << " attr " << long(m.secondAttribute) << ", c " << m.constant << "}";
}

// A container with a child under test and a sibling, in a root view.
struct Tree {
    Ref<UIView> root = make<UIView>(CGRectMake(0, 0, 390, 844));
    Ref<UIView> container = make<UIView>(CGRectMake(0, 0, 300, 300));
    Ref<UIView> view = make<UIView>();
    Ref<UIView> sibling = make<UIView>();
    // The view and its sibling share the container as parent, so a constraint between any two of
    // these views has a common ancestor to be installed on.
    Tree()
    {
        root->addSubview(container);
        container->addSubview(view);
        container->addSubview(sibling);
    }

    // Every constraint naming `view` as its first item, wherever it is installed, in order.
    std::vector<Made> madeFor(const Ref<UIView>& subject) const
    {
        // The holders are visited from the subject outwards, so constraints kept on the view
        // itself come first. Within one holder the order is that of its constraints list, which is
        // how a row can check the order of creation. Constraints that name the subject just as
        // second item are left out.
        std::vector<Made> out;
        for (UIView* holder : { subject.get(), container.get(), root.get() })
            for (const auto& c : holder->constraints())
                if (c->firstItem().get() == static_cast<NSObject*>(subject.get()))
                    out.push_back({ c->firstAttribute(), c->secondItem().get(), c->secondAttribute(), c->constant() });
        return out;
    }
};

} // namespace

TEST(ViewLayout, EachHelperMakesItsConstraintsInOrder)
{
    struct Row {
        const char* what;
        std::function<void(Tree&)> apply;
        std::function<std::vector<Made>(Tree&)> expected;
    };
    // These turn the tree's views into the pointer type stored in Made. They take the tree as an
    // argument because each row gets a new one. The expected lambdas capture them by reference, so
    // they must be declared before the table and outlive it.
    auto c = [](Tree& t) { return static_cast<NSObject*>(t.container.get()); };
    auto s = [](Tree& t) { return static_cast<NSObject*>(t.sibling.get()); };
    const Row rows[] = {
        { "fill pins four edges at 0", [](Tree& t) { layout(t.view).fill(); },
            [&](Tree& t) { return std::vector<Made> { { A::top, c(t), A::top, 0 }, { A::leading, c(t), A::leading, 0 }, { A::trailing, c(t), A::trailing, 0 }, { A::bottom, c(t), A::bottom, 0 } }; } },
        { "fill(padding: 8) flips trailing and bottom", [](Tree& t) { layout(t.view).fillPadding(8); },
            [&](Tree& t) { return std::vector<Made> { { A::top, c(t), A::top, 8 }, { A::leading, c(t), A::leading, 8 }, { A::trailing, c(t), A::trailing, -8 }, { A::bottom, c(t), A::bottom, -8 } }; } },
        { "fill(top:left:right:bottom:) keeps the caller's signs", [](Tree& t) { layout(t.view).fillTop(8, 8, 8, 8); },
            [&](Tree& t) { return std::vector<Made> { { A::top, c(t), A::top, 8 }, { A::leading, c(t), A::leading, 8 }, { A::trailing, c(t), A::trailing, 8 }, { A::bottom, c(t), A::bottom, 8 } }; } },
        { "size skips a zero width", [](Tree& t) { layout(t.view).size(CGSizeMake(0, 50)); },
            [&](Tree&) { return std::vector<Made> { { A::height, nullptr, A::notAnAttribute, 50 } }; } },
        { "size makes width then height", [](Tree& t) { layout(t.view).size(CGSizeMake(60, 40)); },
            [&](Tree&) { return std::vector<Made> { { A::width, nullptr, A::notAnAttribute, 60 }, { A::height, nullptr, A::notAnAttribute, 40 } }; } },
        { "width(0) is still made", [](Tree& t) { layout(t.view).width(0); },
            [&](Tree&) { return std::vector<Made> { { A::width, nullptr, A::notAnAttribute, 0 } }; } },
        { "x:y: centres on both anchors", [](Tree& t) { layout(t.view).x(t.sibling->centerXAnchor(), t.sibling->centerYAnchor()); },
            [&](Tree& t) { return std::vector<Made> { { A::centerX, s(t), A::centerX, 0 }, { A::centerY, s(t), A::centerY, 0 } }; } },
        { "y(_:padding:) adds the padding", [](Tree& t) { layout(t.view).y(t.sibling->bottomAnchor(), 12); },
            [&](Tree& t) { return std::vector<Made> { { A::centerY, s(t), A::bottom, 12 } }; } },
        { "trailing keeps the sign", [](Tree& t) { layout(t.view).trailing(t.container->trailingAnchor(), -25); },
            [&](Tree& t) { return std::vector<Made> { { A::trailing, c(t), A::trailing, -25 } }; } },
        { "bottom keeps the sign", [](Tree& t) { layout(t.view).bottom(t.container->bottomAnchor(), -74); },
            [&](Tree& t) { return std::vector<Made> { { A::bottom, c(t), A::bottom, -74 } }; } },
        { "an absent anchor makes nothing", [](Tree& t) { layout(t.view).bottom(nullptr, 20); layout(t.view).top(nullptr); layout(t.view).leading(nullptr, 3); layout(t.view).trailing(nullptr); },
            [&](Tree&) { return std::vector<Made> {}; } },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // A new tree for each row keeps constraints from one helper out of the next row's list.
        Tree tree;
        row.apply(tree);
        // This holds for the row of absent anchors too, where no constraint is made. Without the
        // flag turned off, the view's autoresizing mask would add constraints that compete with
        // the helpers' own.
        EXPECT_FALSE(tree.view->translatesAutoresizingMaskIntoConstraints());
        EXPECT_EQ(tree.madeFor(tree.view), row.expected(tree));
    }
}

TEST(ViewLayout, ConstraintsAreActiveAndInstalledWhereTheyBelong)
{
    Tree tree;
    layout(tree.view).size(CGSizeMake(60, 60));
    // The anchor belongs to the root, two levels above the view, so the constraint cannot be held
    // by the container.
    layout(tree.view).trailing(tree.root->trailingAnchor(), -25);
    // A size constant lives on the view itself, an edge on the nearest common ancestor.
    ASSERT_EQ(tree.view->constraints().size(), 2u);
    // The count is asserted before element 0 is used below.
    ASSERT_EQ(tree.root->constraints().size(), 1u);
    EXPECT_TRUE(tree.root->constraints()[0]->isActive());
    // Frames follow the constraints only after a layout pass, so it is forced before they are
    // read.
    tree.root->layoutIfNeeded();
    EXPECT_DOUBLE_EQ(tree.view->frame().size.width, 60);
    // The container is at the root's origin, so its coordinates equal the root's.
    EXPECT_DOUBLE_EQ(CGRectGetMaxX(tree.view->frame()), 390 - 25);
}

TEST(ViewLayout, RemoveAllConstraintsDetachesOnlyThisView)
{
    // Sets up one case of each kind: edges held by the container, sizes held by the view itself, a
    // sibling constraint that does not involve the view, and one that refers to it from the other
    // end.
    Tree tree;
    layout(tree.view).fill();
    layout(tree.view).size(CGSizeMake(10, 20));
    layout(tree.sibling).top(tree.container->topAnchor(), 5);
    // A constraint that names the view as its second item, held by the container.
    layout(tree.sibling).leading(tree.view->trailingAnchor(), 4);

    layout(tree.view).removeAllConstraints();

    // Both ends of each remaining constraint are checked, on the parent and on the grandparent.
    // Looking at the first item alone would miss the sibling's leading constraint, which names the
    // view second.
    for (UIView* holder : { tree.container.get(), tree.root.get() })
        for (const auto& c : holder->constraints()) {
            EXPECT_NE(c->firstItem().get(), static_cast<NSObject*>(tree.view.get()));
            EXPECT_NE(c->secondItem().get(), static_cast<NSObject*>(tree.view.get()));
        }
    EXPECT_TRUE(tree.view->constraints().empty());
    // The flag is back on, so the view is positioned by its frame and autoresizing mask again. A
    // later layout call on it has to turn the flag off anew.
    EXPECT_TRUE(tree.view->translatesAutoresizingMaskIntoConstraints());
    // The sibling's constraint to the container is left alone.
    ASSERT_EQ(tree.container->constraints().size(), 1u);
    // Of the two constraints the sibling had, the one left must be its top edge, as the other
    // named the removed view.
    EXPECT_EQ(tree.container->constraints()[0]->firstItem().get(), static_cast<NSObject*>(tree.sibling.get()));
}
