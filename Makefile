# make run    install what is missing, build, start Vorlapan.exe under Wine
# make test   install what is missing, build, run every test
# make build  build every configuration (native, win, fuzz, bench)
# make bench  build and run the benchmarks (BENCH_ARGS=--benchmark_filter=...)
SHELL := /bin/bash
PRESETS := native win fuzz bench
BUILDS := $(addprefix build-,$(PRESETS))

.PHONY: run test build bench install clean $(BUILDS)

run: install
	cmake --preset win >/dev/null
	cmake --build --preset win --target Vorlapan
	scripts/with-wine.sh --use-display wine build/win/Vorlapan.exe

test: install
	@$(MAKE) --no-print-directory build
	scripts/run-tests.sh

build: $(BUILDS)

$(BUILDS): build-%:
	cmake --preset $* >/dev/null
	cmake --build --preset $*

bench: build-bench build-win
	build/bench/vorlapan_bench $(BENCH_ARGS)
	scripts/with-wine.sh bash -c 'for b in hook_cost picture_decode show_latency launch_latency icon_paint_latency paint_bench paint_latency picture_list_latency; do scripts/wine-run build/win/$$b.exe || exit 1; done'

install:
	scripts/install-deps.sh

clean:
	rm -rf build
