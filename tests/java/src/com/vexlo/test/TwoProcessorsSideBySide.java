package com.vexlo.test;

import static com.vexlo.test.Harness.check;

import java.util.Arrays;

/** Two processors run at once, each showing its own camera; releasing one leaves the other running. */
public final class TwoProcessorsSideBySide {
    public static void main(String[] args) {
        Harness h = new Harness("TwoProcessorsSideBySide");
        h.test("each screen shows its own camera, before and after the other is released", () -> {
            try (Rig first = new Rig(96, 64, 96, 64, 0, Pictures.QUADRANTS);
                 Rig second = new Rig(80, 60, 80, 60, 0, Pictures.OTHER_QUADRANTS)) {
                int[] seen = new int[4];
                check(first.showUntil(Pictures.QUADRANTS, Pictures.UPRIGHT, seen), "first " + Arrays.toString(seen));
                check(second.showUntil(Pictures.OTHER_QUADRANTS, Pictures.UPRIGHT, seen),
                      "second " + Arrays.toString(seen));
                first.processor.release();
                check(second.showUntil(Pictures.OTHER_QUADRANTS, Pictures.UPRIGHT, seen),
                      "second after the first's release " + Arrays.toString(seen));
            }
        });
        h.finish();
    }
}
