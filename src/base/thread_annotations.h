// Clang's thread-safety annotations, as macros that other compilers read as
// nothing. A member marked GUARDED_BY(mu) may be touched only with `mu`
// held; a function marked REQUIRES(mu) may be called only with it held. A
// build with -Wthread-safety (ORVANE_THREAD_SAFETY) checks every use.
#ifndef ORVANE_BASE_THREAD_ANNOTATIONS_H_
#define ORVANE_BASE_THREAD_ANNOTATIONS_H_

#if defined(__clang__)
#define ORVANE_THREAD_ANNOTATION(x) __attribute__((x))
#else
#define ORVANE_THREAD_ANNOTATION(x)
#endif

#define CAPABILITY(x) ORVANE_THREAD_ANNOTATION(capability(x))
#define SCOPED_CAPABILITY ORVANE_THREAD_ANNOTATION(scoped_lockable)
#define GUARDED_BY(x) ORVANE_THREAD_ANNOTATION(guarded_by(x))
#define PT_GUARDED_BY(x) ORVANE_THREAD_ANNOTATION(pt_guarded_by(x))
#define REQUIRES(...) ORVANE_THREAD_ANNOTATION(requires_capability(__VA_ARGS__))
#define EXCLUDES(...) ORVANE_THREAD_ANNOTATION(locks_excluded(__VA_ARGS__))
#define ACQUIRE(...) ORVANE_THREAD_ANNOTATION(acquire_capability(__VA_ARGS__))
#define RELEASE(...) ORVANE_THREAD_ANNOTATION(release_capability(__VA_ARGS__))
#define ASSERT_CAPABILITY(x) ORVANE_THREAD_ANNOTATION(assert_capability(x))
#define RETURN_CAPABILITY(x) ORVANE_THREAD_ANNOTATION(lock_returned(x))
#define NO_THREAD_SAFETY_ANALYSIS ORVANE_THREAD_ANNOTATION(no_thread_safety_analysis)

#endif  // ORVANE_BASE_THREAD_ANNOTATIONS_H_
