# Vornique: `make run` builds and starts the standalone app, `make test` builds
# and runs every test (what CI runs). All targets install what they need first.
#
#   make run       build (build/) and start the standalone app
#   make test      what CI runs: `make check`, then `make sanitize`, then 30 s of
#                  the state fuzzer
#   make check     the unit, real-time and host tests in build/
#   make sanitize  the whole suite under AddressSanitizer + UBSan (clang, build-asan/)
#   make tsan      the real-time and concurrency tests under ThreadSanitizer (clang, build-tsan/)
#   make fuzz      the state fuzzer for a million inputs (build-asan/)
#   make soak-host the tests that depend on the wall clock, a display or JACK
#                  (host.*, Stability, Concurrency, the real-timer tests), up to
#                  SOAK_REPEATS (20) times each until one fails, in build/ and
#                  in build-asan/, while stress-ng keeps every core busy; then
#                  per test the runs, failures and longest time, and per step
#                  of the host scripts the longest wait (whole output in each
#                  build dir's soak-host.log)
#   make bench     the benchmarks (build/ with VORNIQUE_BUILD_BENCH=ON)
#   make install   copy the VST3 and LV2 bundles to ~/.vst3 and ~/.lv2
#   make clean     remove build/ (and the sanitizer build dirs)

BUILD_DIR  ?= build
ASAN_DIR   ?= build-asan
TSAN_DIR   ?= build-tsan
JOBS       ?= $(shell nproc)
CMAKE_ARGS ?=

# The sanitizer builds compile JUCE with them, with Debian's clang.
SANITIZER_CC  ?= clang
SANITIZER_CXX ?= clang++

FUZZER       = $(ASAN_DIR)/tests/fuzz/VorniqueStateFuzzer
FUZZ_SEEDS   = tests/fuzz/corpus
FUZZ_RUNS    ?= 1000000
FUZZ_SECONDS ?= 30

SOAK_REPEATS ?= 20
SOAK_TESTS   ?= ^host\.|^Stability\.|^Concurrency\.|WhileOtherThreads|RealTimer

# Sanitizer reports fail the run, with a stack trace.
SANITIZER_ENV = ASAN_OPTIONS=detect_leaks=1 \
                UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
                TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1

# JUCE's helper, juceaide, is built while a build dir is first configured;
# let that build use every core too.
CONFIGURE = CMAKE_BUILD_PARALLEL_LEVEL=$(JOBS) cmake -DCMAKE_BUILD_TYPE=RelWithDebInfo

.PHONY: all bootstrap configure build run test check bench install clean \
        sanitize sanitize-build tsan fuzz fuzz-build fuzz-smoke soak-host

all: build

bootstrap:
	@scripts/bootstrap.sh

$(BUILD_DIR)/CMakeCache.txt:
	@scripts/bootstrap.sh
	$(CONFIGURE) -S . -B $(BUILD_DIR) $(CMAKE_ARGS)

configure: $(BUILD_DIR)/CMakeCache.txt

build: bootstrap configure
	cmake --build $(BUILD_DIR) --parallel $(JOBS)

run: build
	"$(BUILD_DIR)/Vornique_artefacts/RelWithDebInfo/Standalone/Vornique"

# One after the other, quickest first, so that a failure shows early.
test:
	$(MAKE) check
	$(MAKE) sanitize
	$(MAKE) fuzz-smoke

check: build
	cd $(BUILD_DIR) && ctest --output-on-failure --parallel $(JOBS)

bench: bootstrap configure
	cmake -S . -B $(BUILD_DIR) -DVORNIQUE_BUILD_BENCH=ON
	cmake --build $(BUILD_DIR) --parallel $(JOBS) --target VorniqueBench VorniqueMemory
	"$(BUILD_DIR)/bench/VorniqueBench" --benchmark_out="$(BUILD_DIR)/bench/results.json" --benchmark_out_format=json
	python3 scripts/bench_report.py "$(BUILD_DIR)/bench/results.json"
	"$(BUILD_DIR)/bench/VorniqueMemory"
	@echo
	@echo "Construction again, with glibc reusing freed memory rather than mapping fresh"
	@echo "pages: the difference is the cost of first touching the sounds' and images' memory."
	GLIBC_TUNABLES=glibc.malloc.mmap_threshold=33554432:glibc.malloc.trim_threshold=268435456 \
	    "$(BUILD_DIR)/bench/VorniqueBench" --benchmark_filter='Construction|Background'


install: build
	mkdir -p "$(HOME)/.vst3" "$(HOME)/.lv2"
	rm -rf "$(HOME)/.vst3/Vornique.vst3" "$(HOME)/.lv2/Vornique.lv2"
	cp -R "$(BUILD_DIR)/Vornique_artefacts/RelWithDebInfo/VST3/Vornique.vst3" "$(HOME)/.vst3/"
	cp -R "$(BUILD_DIR)/Vornique_artefacts/RelWithDebInfo/LV2/Vornique.lv2" "$(HOME)/.lv2/"

# --- AddressSanitizer + UndefinedBehaviorSanitizer, and the fuzzer ----------
# One clang build serves both: every file carries libFuzzer's coverage
# instrumentation, so the fuzzer is guided inside the state reader and JUCE's
# value-tree code too.

$(ASAN_DIR)/CMakeCache.txt:
	@scripts/bootstrap.sh
	$(CONFIGURE) -S . -B $(ASAN_DIR) \
	    -DCMAKE_C_COMPILER=$(SANITIZER_CC) -DCMAKE_CXX_COMPILER=$(SANITIZER_CXX) \
	    -DVORNIQUE_SANITIZE=address,undefined -DVORNIQUE_FUZZ_COVERAGE=ON $(CMAKE_ARGS)

sanitize-build: bootstrap $(ASAN_DIR)/CMakeCache.txt
	cmake --build $(ASAN_DIR) --parallel $(JOBS)

sanitize: sanitize-build
	cd $(ASAN_DIR) && $(SANITIZER_ENV) ctest --output-on-failure --parallel $(JOBS)

# The load is started and stopped by the script, also when a test fails.
soak-host: build sanitize-build
	$(SANITIZER_ENV) scripts/host/soak.sh $(SOAK_REPEATS) $(JOBS) '$(SOAK_TESTS)' $(BUILD_DIR) $(ASAN_DIR)

fuzz-build: bootstrap $(ASAN_DIR)/CMakeCache.txt
	cmake --build $(ASAN_DIR) --parallel $(JOBS) --target VorniqueStateFuzzer

# New inputs go to a corpus in the build dir, findings to fuzz-artifacts/
# there; the seeds in the repository are only read. An input that takes more
# than 10 seconds is reported as a hang.
define run-fuzzer
	mkdir -p $(ASAN_DIR)/fuzz-corpus $(ASAN_DIR)/fuzz-artifacts
	$(SANITIZER_ENV) $(FUZZER) $(1) -timeout=10 -artifact_prefix=$(ASAN_DIR)/fuzz-artifacts/ \
	    -print_final_stats=1 $(ASAN_DIR)/fuzz-corpus $(FUZZ_SEEDS)
endef

fuzz: fuzz-build
	$(call run-fuzzer,-runs=$(FUZZ_RUNS))

fuzz-smoke: fuzz-build
	$(call run-fuzzer,-max_total_time=$(FUZZ_SECONDS))

# --- ThreadSanitizer: the tests where threads meet ---------------------------

$(TSAN_DIR)/CMakeCache.txt:
	@scripts/bootstrap.sh
	$(CONFIGURE) -S . -B $(TSAN_DIR) \
	    -DCMAKE_C_COMPILER=$(SANITIZER_CC) -DCMAKE_CXX_COMPILER=$(SANITIZER_CXX) \
	    -DVORNIQUE_SANITIZE=thread $(CMAKE_ARGS)

tsan: bootstrap $(TSAN_DIR)/CMakeCache.txt
	cmake --build $(TSAN_DIR) --parallel $(JOBS) --target VorniqueRealtimeTests
	$(SANITIZER_ENV) $(TSAN_DIR)/tests/rt/VorniqueRealtimeTests

clean:
	rm -rf $(BUILD_DIR) $(ASAN_DIR) $(TSAN_DIR)
