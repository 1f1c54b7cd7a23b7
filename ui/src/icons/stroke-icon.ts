import { defineComponent, h } from 'vue';

// A 24-unit line icon in the current text colour, sized by the `size` property (default 1em).
export function strokeIcon(name: string, paths: string[]) {
  return defineComponent({
    name,
    props: { size: { type: [String, Number], default: '1em' } },
    setup(props) {
      return () =>
        h(
          'svg',
          {
            viewBox: '0 0 24 24',
            width: props.size,
            height: props.size,
            fill: 'none',
            stroke: 'currentColor',
            'stroke-width': 1.8,
            'stroke-linecap': 'round',
            'stroke-linejoin': 'round',
          },
          paths.map((d) => h('path', { d })),
        );
    },
  });
}
