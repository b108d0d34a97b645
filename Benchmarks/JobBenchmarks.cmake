# The job system against oneTBB (task_group, parallel_for), in the same run.
find_package(TBB REQUIRED)
tevra_benchmark(JobBenchmarks TBB::tbb)
