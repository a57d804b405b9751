# make run   - install what is missing, build, start wrenpad
# make test  - the same set-up, then the whole test suite (also under Xvfb and with sanitizers)
# make bench - codec benchmarks; make fuzz - bounded fuzzing of the RTF reader
# make deb   - the Debian package (build/wrenpad_<version>_<arch>.deb)
BUILD    ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
JOBS     ?= $(shell nproc)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo

.PHONY: all deps build run test test-asan test-package bench fuzz install deb clean

all: build

deps:
	@scripts/install-deps.sh

build: deps
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j$(JOBS)

run: build
	@scripts/run-app.sh $(BUILD)/wrenpad

test: build
	scripts/run-tests.sh $(BUILD)
	$(MAKE) test-asan
	$(MAKE) test-package

# The codec's tests again, built with AddressSanitizer and UndefinedBehaviorSanitizer.
test-asan: deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DWRENPAD_CODEC_ONLY=ON -DWRENPAD_SANITIZE=address,undefined
	cmake --build $(ASAN_BUILD) -j$(JOBS)
	QT_QPA_PLATFORM=offscreen ctest --test-dir $(ASAN_BUILD) -L codec --output-on-failure

# The package built, unpacked into a temporary root and checked where a desktop finds each file.
test-package: build
	scripts/check-package.sh $(BUILD)

bench: build
	@scripts/install-deps.sh --bench
	scripts/run-bench.sh $(BUILD)

fuzz:
	@scripts/install-deps.sh --fuzz
	scripts/run-fuzz.sh $(FUZZ_BUILD)

install: build
	cmake --install $(BUILD)

deb: build
	cd $(BUILD) && cpack -G DEB

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)
