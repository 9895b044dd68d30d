#pragma once

#include <functional>
#include <string>

namespace neska::test {

// Hostile cases run one by one in a child process with its memory and processor time limited:
// a case that overflows the stack or runs away with memory ends that child, not the test
// program, and the parent reads how it ended. The child is the test program itself, started
// again with only the child's test and the case's index in NESKA_CHILD_CASE:
//
//   TEST_F(MyChild, RunsOneCase) {          // skipped unless a parent started it
//       const Case& c = cases().at(childCase());
//       ... set up what is not measured ...
//       limitThisChild({.memoryMb = 256});
//       ... run the case, childSay("ANSWER", text) ...
//       childSay("GREW-MB", std::to_string(childGrowthMb()));
//   }
//   ... in the parent: ChildOutcome o = runChildCase("MyChild.RunsOneCase", k);
//       EXPECT_TRUE(o.endedNormally()) << o.how();  EXPECT_EQ(o.said("ANSWER"), ...);

// Whether memory limits hold in this build: the sanitizers reserve terabytes of address space and
// keep freed blocks aside, so under them neither the address space nor the growth is bounded.
bool memoryLimitsHold();

// The case a child process runs, or -1 in a test program that no parent started as a child.
int childCase();

struct ChildLimits {
    long memoryMb = 256;  // address space beyond what the child maps when the limit is set
    int cpuSeconds = 60;  // processor time, after which the system ends the child
};

// In the child: caps its address space and processor time, no core file; the memory
// high-water mark is measured from here.
void limitThisChild(const ChildLimits& limits);

// How far the child's resident memory rose above what it held at limitThisChild, in MB.
long childGrowthMb();

// One "CHILD-<key> <value>" line on the standard output for the parent, line breaks made blanks.
void childSay(const std::string& key, const std::string& value);

// How one child ended and what it said.
struct ChildOutcome {
    int status = -1;     // its wait status
    std::string output;  // its standard output and error

    // It exited with status 0: no crash, no signal, no failed test.
    bool endedNormally() const;
    // "exit status 0", "killed by signal 11 (Segmentation fault)", with the end of its output
    // when it did not end normally.
    std::string how() const;
    // The value of its line of that key; "" when it said none.
    std::string said(const std::string& key) const;
};

// Runs the named test of this program ("Suite.Test") as a child on case index and waits for it.
ChildOutcome runChildCase(const std::string& test, int index);

// The lighter form, for a case whose set-up is plain to repeat in a copy of this process: work runs
// in a forked child (it may limit itself with the two calls below first) and what it answers, or
// what it threw, comes back as the outcome's output; the child then exits with status 0.
ChildOutcome runForked(const std::function<std::string()>& work);
// In a child: caps the address space at what the process maps now plus extraBytes. False when
// the limit could not be set.
bool limitAddressSpaceBeyondUse(long long extraBytes);
// In a child: caps the processor time (and a wall-clock alarm at four times it).
bool limitCpuSeconds(unsigned seconds);

}  // namespace neska::test
