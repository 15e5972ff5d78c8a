# Vornique: `make run` builds and starts the standalone app, `make test` builds
# and runs every test. Both install what they need first.

BUILD_DIR ?= build
JOBS      ?= $(shell nproc)
CMAKE_ARGS ?=

.PHONY: all bootstrap configure build run test bench install clean

all: build

bootstrap:
	@scripts/bootstrap.sh

$(BUILD_DIR)/CMakeCache.txt:
	@scripts/bootstrap.sh
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_ARGS)

configure: $(BUILD_DIR)/CMakeCache.txt

build: bootstrap configure
	cmake --build $(BUILD_DIR) --parallel $(JOBS)

run: build
	"$(BUILD_DIR)/Vornique_artefacts/RelWithDebInfo/Standalone/Vornique"

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure --parallel $(JOBS)

install: build
	mkdir -p "$(HOME)/.vst3" "$(HOME)/.lv2"
	rm -rf "$(HOME)/.vst3/Vornique.vst3" "$(HOME)/.lv2/Vornique.lv2"
	cp -R "$(BUILD_DIR)/Vornique_artefacts/RelWithDebInfo/VST3/Vornique.vst3" "$(HOME)/.vst3/"
	cp -R "$(BUILD_DIR)/Vornique_artefacts/RelWithDebInfo/LV2/Vornique.lv2" "$(HOME)/.lv2/"

clean:
	rm -rf $(BUILD_DIR)
