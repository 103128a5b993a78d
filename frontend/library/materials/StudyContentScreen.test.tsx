import { fireEvent, render, screen, within } from '@testing-library/react';
import { expect, it, vi } from 'vitest';
import type { Navigation } from '../../shell/navigation/StackNavigator';
import { StudyContentScreen } from './StudyContentScreen';

it('shows a card per selected subject with its year, and goes back', () => {
  const goBack = vi.fn();
  const navigation = { goBack } as unknown as Navigation;
  render(
    <StudyContentScreen
      navigation={navigation}
      route={{ key: 'StudyContent-1', name: 'StudyContent', params: { selectedSubjects: [{ _id: 4, name: 'Physics' }, 'Biology'], subjectYears: { 4: 2019 } } }}
    />,
  );
  expect(screen.getByRole('heading', { name: 'Study Notes' })).toBeTruthy();
  expect(screen.getByText('Viewing materials for:')).toBeTruthy();
  const physics = within(screen.getByRole('region', { name: 'Physics' }));
  expect(physics.getByText('Study content for Physics (2019) will appear here. Topics, summaries, and key points to remember.')).toBeTruthy();
  expect(physics.getByRole('button', { name: 'Read Chapter 1' })).toBeTruthy();
  expect(within(screen.getByRole('region', { name: 'Biology' })).getByText(/^Study content for Biology \(2023\)/)).toBeTruthy();

  fireEvent.click(screen.getByRole('button', { name: 'Go back' }));
  expect(goBack).toHaveBeenCalledTimes(1);
});
