#!/usr/bin/env python3
# The heap that the sound code holds, from a valgrind massif file: for each detailed snapshot the bytes
# allocated under the audio code (the outermost audio frame of each allocation's stack counts once),
# then the peak of that, its share at the heap's own peak and its mean over the second half of the run
# (a match, when the run is one). Record with every snapshot detailed, for example:
#   SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy valgrind --tool=massif --threshold=0.05 \
#     --detailed-freq=1 --max-snapshots=200 --massif-out-file=/tmp/m.out ./build/kelvast --autoplay 1 --seed 7
#   tools/massif-sound.py /tmp/m.out [--top SNAPSHOT]    (--top: the largest audio allocation sites there)
import collections
import re
import sys

AUDIO = re.compile(r'engine::AudioClip|engine::AudioMixer|engine::OggStream|engine::AudioSource|AudioClips|'
                   r'AudioManager|vorbis|ov_open|ov_read|ogg_sync|ogg_stream')
NODE = re.compile(r'( *)n\d+: (\d+) ?(.*)')


def snapshots(path):
    snap = None
    lines = open(path).read().split('\n')
    i = 0
    while i < len(lines):
        line = lines[i]
        if line.startswith('snapshot='):
            snap = {'n': int(line.split('=')[1]), 'heap': 0, 'peak': False}
        elif line.startswith('mem_heap_B='):
            snap['heap'] = int(line.split('=')[1])
        elif line.startswith('heap_tree=') and line.split('=')[1] in ('detailed', 'peak'):
            snap['peak'] = line.endswith('peak')
            sites = collections.Counter()
            stack = []
            i += 1
            while i < len(lines):
                m = NODE.match(lines[i])
                if not m:
                    break
                depth, size, desc = len(m.group(1)), int(m.group(2)), m.group(3)
                while stack and stack[-1][0] >= depth:
                    stack.pop()
                covered = any(s[1] for s in stack)
                hit = not covered and bool(AUDIO.search(desc))
                if hit:
                    sites[re.sub(r'^0x[0-9A-Fa-f]+: ', '', desc)[:100]] += size
                stack.append((depth, covered or hit))
                i += 1
            snap['sites'] = sites
            snap['sound'] = sum(sites.values())
            yield snap
            continue
        i += 1


def main():
    snaps = list(snapshots(sys.argv[1]))
    if '--top' in sys.argv:
        want = int(sys.argv[sys.argv.index('--top') + 1])
        for s in snaps:
            if s['n'] == want:
                for site, size in s['sites'].most_common(15):
                    print(f'{size / 1024:8.0f} KiB  {site}')
        return
    top = max(snaps, key=lambda s: s['sound'])
    print(f"sound heap peak {top['sound'] / 1024:.0f} KiB (snapshot {top['n']})")
    for s in snaps:
        if s['peak']:
            print(f"at the heap's peak ({s['heap'] / 1048576:.2f} MiB, snapshot {s['n']}): sound {s['sound'] / 1024:.0f} KiB")
    half = snaps[len(snaps) // 2:]
    print(f"second half of the run: mean sound {sum(s['sound'] for s in half) / len(half) / 1024:.0f} KiB, "
          f"mean heap {sum(s['heap'] for s in half) / len(half) / 1048576:.2f} MiB")


main()
