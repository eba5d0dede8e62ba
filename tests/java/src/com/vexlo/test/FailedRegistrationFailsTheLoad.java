package com.vexlo.test;

import static com.vexlo.test.Harness.checkThrows;

import com.vexlo.android.veximaging.VexEffectProcessor;

/**
 * Run with a class path on which the offline class lacks one of its natives: the library refuses to
 * load (JNI_OnLoad fails), so no class of it can be used.
 */
public final class FailedRegistrationFailsTheLoad {
    public static void main(String[] args) {
        Harness h = new Harness("FailedRegistrationFailsTheLoad");
        h.test("the load fails with UnsatisfiedLinkError", () -> {
            checkThrows(UnsatisfiedLinkError.class, null, VexEffectProcessor::new);
        });
        h.finish();
    }
}
