package com.vexlo.test;

import static com.vexlo.test.Harness.check;
import static com.vexlo.test.Harness.checkEquals;

import java.util.Arrays;

/** Camera frames pushed from Java reach the Java screen through the processor, upright (mirrored for mode 1). */
public final class PreviewFromCameraIsUpright {
    public static void main(String[] args) {
        Harness h = new Harness("PreviewFromCameraIsUpright");
        Object[][] cases = {
            // name, camera mode, corners
            {"back camera upright", 0, Pictures.UPRIGHT},
            {"front camera mirrored", 1, Pictures.MIRRORED},
        };
        for (Object[] c : cases) {
            h.test((String) c[0], () -> {
                try (Rig rig = new Rig(96, 64, 96, 64, (Integer) c[1], Pictures.QUADRANTS)) {
                    int[] seen = new int[4];
                    check(rig.showUntil(Pictures.QUADRANTS, (int[]) c[2], seen),
                          "corners seen last: " + Arrays.toString(seen));
                    checkEquals(96, rig.screen.frameWidth(), "frame width");
                    checkEquals(64, rig.screen.frameHeight(), "frame height");
                }
            });
        }
        h.test("a preview of another size is scaled to the window", () -> {
            try (Rig rig = new Rig(64, 48, 160, 120)) {
                int[] seen = new int[4];
                check(rig.showUntil(Pictures.QUADRANTS, Pictures.UPRIGHT, seen), "corners " + Arrays.toString(seen));
                checkEquals(160, rig.screen.frameWidth(), "frame width");
                checkEquals(120, rig.screen.frameHeight(), "frame height");
            }
        });
        h.finish();
    }
}
