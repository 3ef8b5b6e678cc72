// The program that makes the precompiled test-framework header; it has no tests.
