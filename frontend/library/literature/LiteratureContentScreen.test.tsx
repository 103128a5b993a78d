import { render, screen } from '@testing-library/react';
import { expect, it, vi } from 'vitest';
import type { RouteParamList } from '../../shell/navigation/routes';
import type { Navigation } from '../../shell/navigation/StackNavigator';
import { LiteratureContentScreen } from './LiteratureContentScreen';

function open(params: RouteParamList['LiteratureContent']) {
  const navigation = { goBack: vi.fn() } as unknown as Navigation;
  render(<LiteratureContentScreen navigation={navigation} route={{ key: 'LiteratureContent-1', name: 'LiteratureContent', params }} />);
}

it('shows the section as plain text under its title and book', () => {
  const content = 'Okonkwo was well known.\n\n<b>Not markup</b> & still text.';
  open({ sectionId: 's1', sectionTitle: 'Chapter One', bookTitle: 'Things Fall Apart', content });
  expect(screen.getByRole('heading', { name: 'Chapter One' })).toBeTruthy();
  expect(screen.getByText('Things Fall Apart')).toBeTruthy();
  const body = screen.getByText((_text, element) => element?.tagName === 'P' && element.textContent === content);
  expect(body.querySelector('b')).toBeNull();
  expect(body.style).toMatchObject({ fontSize: '18px', lineHeight: '28px', textAlign: 'left' });
});

it.each([
  ['an empty text', { sectionTitle: 'Chapter Two', bookTitle: 'Things Fall Apart', content: '' }],
  ['a blank text', { sectionTitle: 'Chapter Two', content: '  \n ' }],
  ['no text', { sectionTitle: 'Chapter Two' }],
  ['no params', undefined],
])('says "Content not available." for %s', (_case, params) => {
  open(params);
  expect(screen.getByText('Content not available.')).toBeTruthy();
});
