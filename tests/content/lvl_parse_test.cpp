// The description language: arithmetic, templates and blocks, and errors that name file and line.
#include "content_test_support.hpp"

using namespace levelgen;
using contenttest::errorOf;

namespace {

// Each case evaluates against the same two names, d=3 and n=23, so "n % 10" gives 3 and "40 +
// 10*d" gives 70. Comparisons yield 1 or 0 as plain numbers, which lets an if block take any
// expression as its condition.
TEST(Expressions, Evaluate) {
    const std::map<std::string, double> vars{{"d", 3}, {"n", 23}};
    // Several rows tell apart rules that are easy to change by accident: "10 / 4" keeps its
    // fraction, "round(2.5)" goes up to 3 and not to the even 2, and "2 * -d" takes a minus sign
    // straight after an operator.
    const struct { const char* expr; double want; } cases[] = {
        {"1 + 2 * 3", 7},         {"(1 + 2) * 3", 9},     {"-d + 10", 7},      {"10 / 4", 2.5},
        {"n % 10", 3},            {"floor(7 / 2)", 3},     {"round(2.5)", 3},   {"min(d, 2) + max(d, 5)", 7},
        {"abs(1 - d)", 2},        {"d >= 3", 1},           {"d < 3", 0},        {"d == 3 + 0", 1},
        {"d != 3", 0},            {"2 * -d", -6},          {"40 + 10*d", 70},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(evalExpression(c.expr, vars, {"x.lvl", 1}), c.want) << c.expr;
}

TEST(Expressions, ErrorsNameTheLine) {
    const std::map<std::string, double> vars{{"d", 1}};
    // With d=1 the divisor "(d - 1)" is 0, which must be reported and not come back as infinity.
    const struct { const char* expr; const char* says; } cases[] = {
        {"d + e", "unknown name \"e\""},  {"1 / (d - 1)", "division by zero"}, {"(1 + 2", "missing ')'"},
        {"1 +", "ends too early"},         {"min(1)", "min takes 2"},           {"sqrt(4)", "unknown function"},
        {"2 $ 3", "unexpected '$'"},
    };
    for (const auto& c : cases) {
        // errorOf returns "" when nothing is thrown, so an expression that is wrongly accepted
        // fails both checks below.
        const std::string e = errorOf([&] { evalExpression(c.expr, vars, {"x.lvl", 7}); });
        EXPECT_NE(e.find("x.lvl:7: "), std::string::npos) << c.expr << " -> " << e;
        EXPECT_NE(e.find(c.says), std::string::npos) << c.expr << " -> " << e;
    }
}

TEST(LevelFiles, TemplatesExpandWithParametersBlocksAndNesting) {
    const FileDesc f = parseLevelFile(R"(
mode 1 look dragon
template bend side
  if {side > 0}
    curve right 40 90
  end
  if {side < 0}
    curve left 40 90
  end
end
template course d=2 extra=0
  start
  repeat {d}
    straight {10 + 5*i}
    use bend side={i % 2 * 2 - 1}
  end
  if {extra}
    plank 20 4
  end
  finish
end
level 11 use course time=90 reward=800 name="Two Bends"
level 12 use course d=3 extra=1 time={60 + n} reward=900
)", "dragon.lvl");
    // Both levels are indexed below, so a wrong count has to stop the test here.
    ASSERT_EQ(f.levels.size(), 2u);
    const LevelDesc& a = f.levels[0];
    EXPECT_EQ(a.number, 11);
    EXPECT_EQ(a.mode, 1);
    EXPECT_EQ(a.name, "Two Bends");
    EXPECT_EQ(a.time, 90);
    std::vector<std::string> ops;
    // Only the first argument is kept, and a step without arguments is its bare name, since
    // args[0] must not be read from an empty list.
    for (const Step& s : a.steps) ops.push_back(s.op + (s.args.empty() ? "" : " " + s.args[0]));
    // With d=2 the repeat runs i=0 and i=1: side is 0*2-1 = -1, a left curve after straight 10,
    // then 1*2-1 = 1, a right curve after straight 15. As extra is 0, no plank appears.
    EXPECT_EQ(ops, (std::vector<std::string>{"start", "straight 10", "curve left", "straight 15", "curve right", "finish"}));
    const LevelDesc& b = f.levels[1];
    EXPECT_EQ(b.time, 72) << "level keys may use n";
    // start, three pairs of straight and curve, plank and finish make 9, which puts the plank at
    // index 7.
    EXPECT_EQ(b.steps.size(), 9u);
    EXPECT_EQ(b.steps[7].op, "plank");
    EXPECT_EQ(b.steps[7].loc.line, 18) << "a step keeps the line it was written on";
}

TEST(LevelFiles, ErrorsNameFileAndLine) {
    // Lines count from 1. An unclosed level is reported at its own line, a template's missing or
    // unknown parameter at the level that uses it, and a duplicate at the second definition.
    const struct { const char* text; int line; const char* says; } cases[] = {
        {"level 3 time=1 reward=1\nend\n", 1, "\"mode\" must come before"},
        {"mode 0 look city\nlevel 12 time=90 reward=1\nend\n", 2, "outside mode 0"},
        {"mode 0 look city\nlevel 1 reward=5\nstart\nend\n", 2, "needs time="},
        {"mode 0 look city\nlevel 1 time=9 reward=5\nstart\n", 2, "no \"end\""},
        {"mode 0 look city\nend\n", 2, "\"end\" without a block"},
        {"mode 0 look city\nlevel 1 use nothing time=9 reward=1\n", 2, "no template \"nothing\""},
        {"mode 0 look city\ntemplate t d\nstart\nend\nlevel 1 use t time=9 reward=1\n", 5, "needs d="},
        {"mode 0 look city\ntemplate t\nstart\nend\nlevel 1 use t q=2 time=9 reward=1\n", 5, "no parameter \"q\""},
        {"mode 0 look city\nlevel 1 time=9 reward=1\nrepeat {2.5}\nend\nend\n", 3, "whole number"},
        {"mode 0 look city\nlevel 1 time=9 reward=1\nstraight {d}\nend\n", 3, "unknown name \"d\""},
        {"mode 0 look city\nlevel 1 time=9 reward=1\nend\nlevel 1 time=9 reward=1\nend\n", 4, "defined twice"},
        {"mode 0 look city\nlevel 1 time=9 reward=1 bogus=2\nend\n", 2, "unknown level key"},
        {"mode 0 look city\nlevel 1 time=9 reward=1\nstraight {1 + \nend\n", 3, "'{' without '}'"},
        {"mode 9 look city\n", 1, "mode must be 0..4"},
        {"mode 0 look city\nflyover 3\n", 2, "expected mode, template or level"},
        // Past the range of an int: refused, not converted (found by fuzzing).
        {"mode 0 look city\nlevel 1 time=9 reward=3e9\nend\n", 2, "reward 3e+09 is out of range"},
        {"mode 0 look city\nlevel 1 time=1e103 reward=1\nend\n", 2, "time 1e+103 is out of range"},
    };
    for (const auto& c : cases) {
        const std::string e = errorOf([&] { parseLevelFile(c.text, "bad.lvl"); });
        EXPECT_NE(e.find("bad.lvl:" + std::to_string(c.line) + ": "), std::string::npos) << c.text << " -> " << e;
        EXPECT_NE(e.find(c.says), std::string::npos) << c.text << " -> " << e;
    }
}

TEST(LevelFiles, CommentsQuotesAndBracedArgumentsTokenise) {
    // Braces keep their spaces and stay in the token, while quotes are dropped; a # inside quotes
    // is text, and outside them it starts the comment.
    const auto t = tokenizeLine("straight {10 + 2 * d}  \"a # b\" # the rest", {"t.lvl", 1});
    EXPECT_EQ(t, (std::vector<std::string>{"straight", "{10 + 2 * d}", "a # b"}));
}

} // namespace
