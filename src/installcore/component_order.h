// Install order of a package's components: a fixed nickname pre-order, then dependencies.
#pragma once

class Product;

/// Nicknames of the family's well-known components in install order, NULL-terminated.
extern const char* const componentPreOrder[];

/// Dependency-ordering steps taken so far in this run, over every list ordered.
extern int orderingSteps;

/// Reorders the NULL-terminated array so that every Product stands after the
/// Products it depends on. A dependency cycle ends the program with "ERROR"
/// on standard output and exit status 1. Returns 0.
int orderByDependencies(Product** items);
