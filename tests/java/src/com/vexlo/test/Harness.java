package com.vexlo.test;

import java.util.ArrayList;
import java.util.List;

/** A tiny test runner: named cases, checks that throw, a summary and the exit status. */
public final class Harness {
    /** One case's body. */
    public interface Body {
        void run() throws Exception;
    }

    private final String mSuite;
    private final List<String> mFailures = new ArrayList<>();
    private int mCases;

    public Harness(String suite) {
        mSuite = suite;
    }

    public void test(String name, Body body) {
        mCases++;
        try {
            body.run();
            System.out.println("[ OK ] " + mSuite + "." + name);
        } catch (Throwable t) {
            mFailures.add(name);
            System.out.println("[FAIL] " + mSuite + "." + name + ": " + t);
            t.printStackTrace(System.out);
        }
    }

    /** Prints the summary; exits with 1 when a case failed. */
    public void finish() {
        System.out.println(mSuite + ": " + (mCases - mFailures.size()) + " of " + mCases + " passed");
        if (!mFailures.isEmpty()) System.exit(1);
    }

    public static void check(boolean condition, String what) {
        if (!condition) throw new AssertionError(what);
    }

    public static void checkEquals(long expected, long actual, String what) {
        if (expected != actual) throw new AssertionError(what + ": expected " + expected + ", got " + actual);
    }

    public static void checkEquals(Object expected, Object actual, String what) {
        if (expected == null ? actual != null : !expected.equals(actual)) {
            throw new AssertionError(what + ": expected " + expected + ", got " + actual);
        }
    }

    /** Calls a private method (the natives take Object where the public methods take types). */
    public static Object callPrivate(Object target, String name, Class<?>[] types, Object... args) throws Exception {
        java.lang.reflect.Method method = target.getClass().getDeclaredMethod(name, types);
        method.setAccessible(true);
        try {
            return method.invoke(target, args);
        } catch (java.lang.reflect.InvocationTargetException e) {
            Throwable cause = e.getCause();
            if (cause instanceof Exception) throw (Exception) cause;
            throw (Error) cause;
        }
    }

    /** The body must throw an exception of the class with exactly the message (null: any message). */
    public static <T extends Throwable> T checkThrows(Class<T> type, String message, Body body) {
        try {
            body.run();
        } catch (Throwable t) {
            if (!type.isInstance(t)) throw new AssertionError("expected " + type.getName() + ", got " + t, t);
            if (message != null && !message.equals(t.getMessage())) {
                throw new AssertionError("expected message \"" + message + "\", got \"" + t.getMessage() + "\"");
            }
            return type.cast(t);
        }
        throw new AssertionError("expected " + type.getName() + " \"" + message + "\", nothing was thrown");
    }
}
