// After a warm-up that makes the process-wide singletons, many create/start/release cycles of the
// streaming processors and many effect switches leave the process as they found it: its threads, its
// file descriptors and its EGL contexts, window surfaces and images; and a render thread's context
// holds the same GL objects after the switches as before them.
#include <memory>
#include <sstream>

#include "Subjects.h"

namespace {

using endurance::drawsAFrame;
using endurance::expectBackTo;
using endurance::processState;
using endurance::ProcessState;
using endurance::Subject;

std::vector<std::unique_ptr<Subject>> allSubjects() {
    std::vector<std::unique_ptr<Subject>> subjects;
    subjects.emplace_back(new endurance::EffectSubject());
    subjects.emplace_back(new endurance::PreviewSubject());
    subjects.emplace_back(new endurance::StreamSubject());
    subjects.emplace_back(new endurance::ManagerSubject());
    return subjects;
}

// 200 cycles in all, the four processors in turn (fewer under the sanitizers).
const int kCycles = endurance::scaled(200);

TEST(ResourcesReturnAfterCycles, CreateStartReleaseCycles) {
    endurance::Watchdog watchdog(120);
    std::vector<std::unique_ptr<Subject>> subjects = allSubjects();
    for (auto& subject : subjects) {
        watchdog.step(std::string("warm-up of the ") + subject->name());
        subject->start();
        ASSERT_TRUE(drawsAFrame(*subject)) << subject->name();
        subject->destroy();
    }
    const ProcessState before = processState();
    for (int i = 0; i < kCycles; ++i) {
        Subject& subject = *subjects[i % subjects.size()];
        std::ostringstream label;
        label << "cycle " << i << " of the " << subject.name();
        watchdog.step(label.str());
        subject.start();
        ASSERT_TRUE(drawsAFrame(subject)) << label.str();
        subject.destroy();
    }
    expectBackTo(before, "after " + std::to_string(kCycles) + " cycles");
}

// 1,000 switches for each processor (fewer under the sanitizers); every tenth is drawn.
const int kSwitches = endurance::scaled(1000);

void switchesLeaveNoObjects(Subject& subject) {
    endurance::Random random(endurance::seed(subject.name()), subject.name());
    endurance::Watchdog watchdog(120);
    watchdog.step(std::string("warm-up of the ") + subject.name());
    subject.start();
    // Every effect drawn once, then the first again: the objects the processor keeps for good exist.
    for (int index = 0; index < subject.effectCount(); ++index) {
        subject.selectEffect(index);
        ASSERT_TRUE(drawsAFrame(subject)) << "effect " << index;
    }
    subject.selectEffect(0);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(drawsAFrame(subject));
    auto keepDrawing = [&] {
        subject.push();
        subject.nextPreviewFrame(50);
    };
    endurance::GlObjects gl;
    ASSERT_TRUE(endurance::countAtNextSwap(keepDrawing, &gl));
    // Counted in the render thread's context: it holds the program it draws with.
    ASSERT_GT(gl.programs, 0) << gl;
    const ProcessState before = processState();

    for (int i = 0; i < kSwitches; ++i) {
        watchdog.step("switch " + std::to_string(i));
        subject.selectEffect(random);
        if (i % 10 == 9) {
            ASSERT_TRUE(drawsAFrame(subject)) << "switch " << i;
        }
    }
    watchdog.step("the count after the switches");
    // The replaced filters' objects are freed at the next draws.
    subject.selectEffect(0);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(drawsAFrame(subject));
    endurance::GlObjects after;
    ASSERT_TRUE(endurance::countAtNextSwap(keepDrawing, &after));
    EXPECT_EQ(after, gl) << "GL objects of the render thread's context after " << kSwitches << " switches";
    expectBackTo(before, "after " + std::to_string(kSwitches) + " switches");
    subject.destroy();
}

TEST(ResourcesReturnAfterCycles, EffectSwitchesOfTheEffectProcessor) {
    endurance::EffectSubject subject;
    switchesLeaveNoObjects(subject);
}

TEST(ResourcesReturnAfterCycles, EffectSwitchesOfThePreviewProcessor) {
    endurance::PreviewSubject subject;
    switchesLeaveNoObjects(subject);
}

TEST(ResourcesReturnAfterCycles, EffectSwitchesOfTheStreamProcessor) {
    endurance::StreamSubject subject;
    switchesLeaveNoObjects(subject);
}

TEST(ResourcesReturnAfterCycles, FilterSwitchesOfTheOpenGLManager) {
    endurance::ManagerSubject subject;
    switchesLeaveNoObjects(subject);
}

}  // namespace
